#pragma once
// One accepted connection of the pane endpoint: reads, parses, has the server route each
// request, answers in order (a held poll or a pending input holds the requests behind it),
// and ends on time-outs the server's sweep finds. Every call runs on the endpoint queue.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"
#include "VazadarSessions/Pane/SubscriberVisibility.hpp"

namespace vazadar {

class HookTransport;
class PaneEndpointServer;
class SerialQueue;

class PaneHTTPConnection : public std::enable_shared_from_this<PaneHTTPConnection> {
public:
    static constexpr size_t maxReadLength = 65536;
    // A buffer of this size or more without a complete request is refused.
    static constexpr size_t maxBufferedBytes = 2244613;

    PaneHTTPConnection(std::shared_ptr<HookTransport> transport, std::weak_ptr<PaneEndpointServer> server,
                       SerialQueue& queue, uint64_t serial, std::optional<int32_t> peerPID, double now);

    void start();
    void startReceive();
    void processBuffer();
    void send(const HTTPResponse& response, bool close);
    // The reply of a held poll or a pending input.
    void deliverReply(const HTTPResponse& response, bool close);
    // Without a response.
    void close();
    void closeIfDrained();

    std::shared_ptr<HookTransport> transport;
    std::weak_ptr<PaneEndpointServer> server;
    std::string buffer;
    HTTPParseProgress progress;
    double lastActivity;
    std::optional<double> requestStartedAt;
    const uint64_t serial;
    const std::optional<int32_t> peerPID;
    std::optional<SubscriberVisibility> visibility;
    bool trusted = false;
    bool awaitingReply = false;
    bool holdingPoll = false;
    bool receiving = false;
    bool closing = false;
    bool peerDone = false;
    int pendingSends = 0;
    bool closed = false;

private:
    void didReceive(std::optional<std::string> data, bool isComplete, bool failed);
    void sendCompleted(bool failed);
    void refuse(int status, std::string_view reason);
    void markClosed();
    double now() const;

    SerialQueue& queue_;
};

}  // namespace vazadar
