#include "VazadarPlatform/Net/FDTransport.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

void ignoreSIGPIPE() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

namespace {

// One read buffer per queue thread: a read's bytes are copied out before its completion runs.
char* readScratch(size_t size) {
    thread_local std::unique_ptr<char[]> buffer;
    thread_local size_t capacity = 0;
    if (capacity < size) {
        buffer = std::make_unique_for_overwrite<char[]>(size);
        capacity = size;
    }
    return buffer.get();
}

}  // namespace

FDTransport::FDTransport(UniqueFD fd, bool isUnixSocket) : fd_(std::move(fd)), isUnixSocket_(isUnixSocket) { ignoreSIGPIPE(); }

std::shared_ptr<FDTransport> FDTransport::adopting(UniqueFD fd, bool isUnixSocket) {
    (void)::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
    return std::make_shared<FDTransport>(std::move(fd), isUnixSocket);
}

FDTransport::~FDTransport() {
    cancelled_ = true;
    closeDescriptor();
}

void FDTransport::closeDescriptor() {
    if (descriptor_) {
        descriptor_->release();  // cancels the waits
        descriptor_.reset();
    }
    fd_.reset();
}

void FDTransport::start(SerialQueue& queue, std::function<void()>) {
    if (cancelled_ || descriptor_) return;
    queue_ = &queue;
    descriptor_ = std::make_unique<boost::asio::posix::stream_descriptor>(queue.context(), fd_.get());
}

void FDTransport::armRead() {
    if (readArmed_ || !descriptor_ || cancelled_) return;
    readArmed_ = true;
    std::weak_ptr<FDTransport> weak = weak_from_this();
    descriptor_->async_wait(boost::asio::posix::stream_descriptor::wait_read, [weak](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (!self || self->cancelled_) return;
        self->readArmed_ = false;
        if (ec) return;
        self->readReady();
    });
}

void FDTransport::armWrite() {
    if (writeArmed_ || !descriptor_ || cancelled_) return;
    writeArmed_ = true;
    std::weak_ptr<FDTransport> weak = weak_from_this();
    descriptor_->async_wait(boost::asio::posix::stream_descriptor::wait_write, [weak](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (!self || self->cancelled_) return;
        self->writeArmed_ = false;
        if (ec) return;
        self->flushOutbox();
    });
}

void FDTransport::receive(size_t maximumLength, ReceiveCompletion completion) {
    if (cancelled_) return;
    pendingReceive_ = PendingReceive{maximumLength == 0 ? 1 : maximumLength, std::move(completion)};
    armRead();
}

void FDTransport::readReady() {
    if (cancelled_ || !pendingReceive_) return;
    char* buffer = readScratch(pendingReceive_->max);
    ssize_t n = ::read(fd_.get(), buffer, pendingReceive_->max);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        armRead();
        return;
    }
    auto completion = std::move(pendingReceive_->completion);
    pendingReceive_.reset();
    if (n > 0) {
        completion(std::string(buffer, static_cast<size_t>(n)), false, false);
    } else if (n == 0) {
        completion(std::nullopt, true, false);
    } else {
        completion(std::nullopt, false, true);
    }
}

void FDTransport::complete(SendCompletion completion, bool failed) {
    if (!queue_ || !completion) return;
    queue_->async([completion = std::move(completion), failed] { completion(failed); });
}

void FDTransport::send(std::string bytes, SendCompletion completion) {
    if (cancelled_) return;
    if (!outbox_.empty()) {
        size_t behind = queuedBytes_ - outbox_.front().unwritten() + bytes.size();
        if (behind > maxQueuedBehindWrite) {
            std::vector<SendCompletion> completions;
            for (auto& entry : outbox_) completions.push_back(std::move(entry.completion));
            completions.push_back(std::move(completion));
            cancel();
            for (auto& c : completions) complete(std::move(c), true);
            return;
        }
    }
    queuedBytes_ += bytes.size();
    outbox_.push_back(OutboxEntry{std::move(bytes), 0, std::move(completion)});
    flushOutbox();
}

void FDTransport::flushOutbox() {
    while (!cancelled_ && !outbox_.empty()) {
        OutboxEntry& entry = outbox_.front();
        ssize_t n = 0;
        if (entry.unwritten() > 0) n = ::send(fd_.get(), entry.bytes.data() + entry.offset, entry.unwritten(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                armWrite();
                return;
            }
            std::vector<SendCompletion> failed;
            for (auto& e : outbox_) failed.push_back(std::move(e.completion));
            outbox_.clear();
            queuedBytes_ = 0;
            for (auto& c : failed) complete(std::move(c), true);
            return;
        }
        size_t written = static_cast<size_t>(n);
        queuedBytes_ -= written;
        if (written < entry.unwritten()) {
            entry.offset += written;
            armWrite();
            return;
        }
        auto completion = std::move(entry.completion);
        outbox_.pop_front();
        complete(std::move(completion), false);
    }
}

void FDTransport::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    pendingReceive_.reset();
    outbox_.clear();
    queuedBytes_ = 0;
    closeDescriptor();
}

}  // namespace vazadar
