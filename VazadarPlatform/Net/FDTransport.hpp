#pragma once
// The transport of an accepted socket descriptor: non-blocking reads and writes driven by
// readiness waits on the owner's queue, one outstanding receive, an ordered send queue with
// a byte limit behind the write in progress.
#include <deque>
#include <memory>
#include <optional>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/HookTransport.hpp"

namespace vazadar {

class FDTransport : public HookTransport, public std::enable_shared_from_this<FDTransport> {
public:
    // Bytes allowed to wait behind the send being written.
    static constexpr size_t maxQueuedBehindWrite = 262144;

    // `fd` is already non-blocking and close-on-exec, as accept4 with SOCK_NONBLOCK |
    // SOCK_CLOEXEC leaves it.
    explicit FDTransport(UniqueFD fd, bool isUnixSocket = true);
    // A transport of a descriptor accepted without those flags: sets them first.
    static std::shared_ptr<FDTransport> adopting(UniqueFD fd, bool isUnixSocket);
    ~FDTransport() override;
    FDTransport(const FDTransport&) = delete;
    FDTransport& operator=(const FDTransport&) = delete;

    void start(SerialQueue& queue, std::function<void()> onEnd) override;
    void receive(size_t maximumLength, ReceiveCompletion completion) override;
    void send(std::string bytes, SendCompletion completion) override;
    void cancel() override;
    bool isUnixSocket() const override { return isUnixSocket_; }

    int descriptor() const { return fd_.get(); }
    bool isCancelled() const { return cancelled_; }
    // Bytes handed to send() and not written yet, the write in progress included.
    size_t queuedBytes() const { return queuedBytes_; }

private:
    struct PendingReceive {
        size_t max;
        ReceiveCompletion completion;
    };
    struct OutboxEntry {
        std::string bytes;
        size_t offset = 0;
        SendCompletion completion;
        size_t unwritten() const { return bytes.size() - offset; }
    };

    void armRead();
    void armWrite();
    void readReady();
    void flushOutbox();
    void complete(SendCompletion completion, bool failed);
    void closeDescriptor();

    UniqueFD fd_;
    bool isUnixSocket_;
    SerialQueue* queue_ = nullptr;
    // Waits for readiness on fd_ without owning it: released, never closed.
    std::unique_ptr<boost::asio::posix::stream_descriptor> descriptor_;
    bool readArmed_ = false;
    bool writeArmed_ = false;
    std::optional<PendingReceive> pendingReceive_;
    std::deque<OutboxEntry> outbox_;
    size_t queuedBytes_ = 0;
    bool cancelled_ = false;
};

// Ignores SIGPIPE for the whole process, once; sends use MSG_NOSIGNAL as well.
void ignoreSIGPIPE();

}  // namespace vazadar
