#pragma once
// The byte transport of one local connection: an accepted TCP or Unix-domain socket.
// Every call after start() is made on the queue given to start().
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vazadar {

class SerialQueue;

class HookTransport {
public:
    // Bytes (or none), end of stream, failure.
    using ReceiveCompletion = std::function<void(std::optional<std::string> data, bool isComplete, bool failed)>;
    using SendCompletion = std::function<void(bool failed)>;

    virtual ~HookTransport() = default;

    // Starts delivering events on `queue`; `onEnd` is called when the transport fails or is cancelled
    // (transports that report their end through receive and send results never call it).
    virtual void start(SerialQueue& queue, std::function<void()> onEnd) = 0;
    // One read of 1 to maximumLength bytes. A second receive before the first completes replaces it.
    virtual void receive(size_t maximumLength, ReceiveCompletion completion) = 0;
    virtual void send(std::string bytes, SendCompletion completion) = 0;
    virtual void cancel() = 0;
    virtual bool isUnixSocket() const = 0;
};

}  // namespace vazadar
