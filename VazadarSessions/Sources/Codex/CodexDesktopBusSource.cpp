#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Net/UnixStreamSocket.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

CodexDesktopBusSource::Options CodexDesktopBusSource::Options::makeDefault() {
    Options options;
    const char* home = std::getenv("CODEX_HOME");
    std::filesystem::path codexHome = home && *home ? std::filesystem::path(home) : AppPaths::home() / ".codex";
    options.socket = codexHome / "ipc" / "ipc.sock";
    options.uptime = [] { return monotonicSeconds(); };
    return options;
}

std::shared_ptr<CodexDesktopBusSource> CodexDesktopBusSource::create(Options options,
                                                                     std::function<void(std::string)> onIncompatible,
                                                                     std::function<void(const Output&)> onChange) {
    return std::shared_ptr<CodexDesktopBusSource>(
        new CodexDesktopBusSource(std::move(options), std::move(onIncompatible), std::move(onChange)));
}

CodexDesktopBusSource::CodexDesktopBusSource(Options options, std::function<void(std::string)> onIncompatible,
                                             std::function<void(const Output&)> onChange)
    : options_([&] {
          if (!options.uptime) options.uptime = [] { return monotonicSeconds(); };
          if (!options.now) options.now = [] { return Date::now(); };
          return std::move(options);
      }()),
      onIncompatible_(std::move(onIncompatible)),
      onChange_(std::move(onChange)),
      queue_(std::make_shared<SerialQueue>(options_.labelPrefix + ".sessions.codex-desktop")),
      connectionGeneration_(newRequestID()) {}

CodexDesktopBusSource::~CodexDesktopBusSource() {
    if (timer_) timer_->cancel();
    if (socket_) socket_->close();
    queue_->stop();
}

void CodexDesktopBusSource::start() {
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->startOnQueue();
    });
}

void CodexDesktopBusSource::startOnQueue() {
    VAZADAR_DCHECK_ON(queue_);
    if (running_) return;
    running_ = true;
    disabled_ = false;
    if (!options_.automaticallyPoll) return;
    std::weak_ptr<CodexDesktopBusSource> weak = weak_from_this();
    queue_->async([weak] {
        if (auto self = weak.lock()) self->tick();
    });
    timer_ = queue_->repeating(tickInterval, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
}

void CodexDesktopBusSource::stop() {
    VAZADAR_DCHECK_ON(queue_);
    if (clientID_)
        for (const auto& [id, target] : targets_) setFollowing(target, false);
    running_ = false;
    if (timer_) timer_->cancel();
    timer_.reset();
    disconnect();
    nextAttempt_ = -std::numeric_limits<double>::infinity();
    retryDelay_ = 1.0;
}

void CodexDesktopBusSource::tick() {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || disabled_) return;
    if (!socket_) return connect();
    double now = uptime();
    if (initializeDeadline_ && *initializeDeadline_ < now) return disconnect();
    if (outboundDeadline_ && *outboundDeadline_ < now) return disconnect();
    if (outbound_.empty() && connectedAt_ && now - *connectedAt_ >= 10) retryDelay_ = 1.0;
    std::vector<std::string> late;
    for (const auto& [thread, deadline] : awaiting_)
        if (deadline < now) late.push_back(thread);
    for (const auto& thread : late) {
        forget(thread, true);
        expired_[thread] = now + expiryBlock;
        if (auto target = targets_.find(thread); target != targets_.end()) setFollowing(target->second, false);
    }
    retryExpired();
    questionSender_.expire(now);
    publish();
    std::vector<std::string> due;
    for (const auto& [id, answer] : answers_)
        if (answer.deadline < now) due.push_back(id);
    for (const auto& id : due) {
        auto found = answers_.find(id);
        if (found == answers_.end()) continue;
        Answer answer = std::move(found->second);
        answers_.erase(found);
        if (answer.acknowledged) {
            answer.completion(AnswerOutcome::sent);
        } else {
            answer.completion(AnswerOutcome::failed);
            resync(answer.threadID, true, true);
        }
    }
}

void CodexDesktopBusSource::connect() {
    VAZADAR_DCHECK_ON(queue_);
    std::string path = options_.socket.string();
    if (!UnixStreamSocket::isTrusted(path)) return publish();
    double now = uptime();
    if (nextAttempt_ > now) return publish();
    if (path.empty() || path.size() > 103) return publish();
    ++attempts_;
    auto socket = UnixStreamSocket::connect(path, *queue_);
    if (!socket) {
        nextAttempt_ = uptime() + retryDelay_;
        retryDelay_ = std::min(retryDelay_ * 2, 10.0);
        return publish();
    }
    socket_ = std::move(socket);
    connectionGeneration_ = newRequestID();
    armReader();
    initializeID_ = newRequestID();
    initializeDeadline_ = uptime() + options_.snapshotTimeout;
    send(Message{{"type", "request"},
                 {"requestId", *initializeID_},
                 {"sourceClientId", "initializing-client"},
                 {"method", "initialize"},
                 {"params", JSONValue::Object{{"clientType", "vazadar"}}}});
}

void CodexDesktopBusSource::armReader() {
    if (!socket_) return;
    std::weak_ptr<CodexDesktopBusSource> weak = weak_from_this();
    std::weak_ptr<UnixStreamSocket> socket = socket_;
    socket_->waitReadable([weak, socket] {
        auto self = weak.lock();
        if (!self || self->socket_ != socket.lock()) return;
        self->readAvailable();
    });
}

void CodexDesktopBusSource::readAvailable() {
    VAZADAR_DCHECK_ON(queue_);
    if (!socket_) return;
    auto socket = socket_;
    char chunk[receiveChunk];
    size_t received = 0;
    while (received < readBudget) {
        auto transfer = socket->receive(chunk);
        if (transfer.count == 0) return disconnect();
        if (transfer.count < 0) {
            if (transfer.error == EINTR) continue;
            if (transfer.wouldBlock()) break;
            return disconnect();
        }
        received += static_cast<size_t>(transfer.count);
        frames_.append(std::string_view(chunk, static_cast<size_t>(transfer.count)));
        cutFrames();
        if (socket_ != socket) return;
    }
    if (received >= readBudget) {
        // Yield to the queue; the rest is read on the next turn.
        queue_->async([weak = weak_from_this(), socket] {
            auto self = weak.lock();
            if (self && self->socket_ == socket) self->readAvailable();
        });
        return;
    }
    armReader();
}

void CodexDesktopBusSource::cutFrames() {
    auto socket = socket_;
    while (socket_ && socket_ == socket) {
        auto next = frames_.next();
        if (std::holds_alternative<CodexDesktopBusFrames::NeedMore>(next)) return;
        if (std::holds_alternative<CodexDesktopBusFrames::Fatal>(next)) return disconnect();
        if (auto* frame = std::get_if<CodexDesktopBusFrames::Frame>(&next)) handleFrame(frame->payload);
        else handleUnreadableFrame(std::get<CodexDesktopBusFrames::Unreadable>(next).route);
    }
}

void CodexDesktopBusSource::handleFrame(std::string_view payload) {
    // The decode runs the nesting pre-scan first; a deeper frame is unreadable.
    auto decoded = JSONValue::decode(payload);
    if (decoded && decoded->objectValue()) return handleMessage(*decoded);
    FrameRouteScanner route;
    route.feed(payload);
    handleUnreadableFrame(route);
}

void CodexDesktopBusSource::send(const Message& message) {
    VAZADAR_DCHECK_ON(queue_);
    if (!socket_) return disconnect();
    auto text = JSONValue(message).sortedJSONData();
    if (!text || text->size() > maxOutbound) return disconnect();
    if (outbound_.size() + text->size() + 4 > maxOutbound) return disconnect();
    auto length = static_cast<uint32_t>(text->size());
    char prefix[4] = {char(length & 0xff), char(length >> 8 & 0xff), char(length >> 16 & 0xff), char(length >> 24 & 0xff)};
    if (outbound_.empty()) outboundDeadline_ = uptime() + options_.snapshotTimeout;
    outbound_.append(prefix, 4);
    outbound_.append(*text);
    flush();
}

void CodexDesktopBusSource::flush() {
    VAZADAR_DCHECK_ON(queue_);
    while (socket_ && !outbound_.empty()) {
        auto transfer = socket_->send(outbound_);
        if (transfer.count > 0) {
            outbound_.erase(0, static_cast<size_t>(transfer.count));
            continue;
        }
        if (transfer.count == 0) return disconnect();
        if (transfer.error == EINTR) continue;
        if (transfer.wouldBlock()) {
            std::weak_ptr<CodexDesktopBusSource> weak = weak_from_this();
            std::weak_ptr<UnixStreamSocket> socket = socket_;
            socket_->waitWritable([weak, socket] {
                auto self = weak.lock();
                if (self && self->socket_ && self->socket_ == socket.lock()) self->flush();
            });
            return;
        }
        return disconnect();
    }
    outboundDeadline_.reset();
}

void CodexDesktopBusSource::disconnect() {
    VAZADAR_DCHECK_ON(queue_);
    if (running_ && socket_) {
        nextAttempt_ = uptime() + retryDelay_;
        retryDelay_ = std::min(retryDelay_ * 2, 10.0);
        publish();
    }
    if (auto socket = std::exchange(socket_, nullptr)) socket->close();
    outbound_.clear();
    outboundDeadline_.reset();
    connectedAt_.reset();
    frames_.reset();
    clientID_.reset();
    initializeID_.reset();
    initializeDeadline_.reset();
    questionSender_.reset();
    states_.clear();
    owners_.clear();
    departedOwners_.clear();
    revisions_.clear();
    awaiting_.clear();
    expired_.clear();
    requestedRetry_.clear();
    covered_.clear();
    auto answers = std::move(answers_);
    answers_.clear();
    for (auto& [id, answer] : answers) answer.completion(AnswerOutcome::failed);
    publish();
}

void CodexDesktopBusSource::disableIncompatible() {
    VAZADAR_DCHECK_ON(queue_);
    if (disabled_) return;
    disabled_ = true;
    if (onIncompatible_) onIncompatible_(incompatibleMessage);
    disconnect();
}

void CodexDesktopBusSource::publish() {
    VAZADAR_DCHECK_ON(queue_);
    for (auto& [thread, state] : states_) {
        for (auto& request : state.requests) {
            request.canAnswerQuestion = running_ && !disabled_ && socket_ && !awaiting_.contains(thread) &&
                                        covered_.contains(thread) && state.requests.size() == 1 &&
                                        request.questionAnswer &&
                                        questionSender_.canSubmit(thread, request.identity, request.questionAnswer->digest);
        }
    }
    Output output{clientID_.has_value(), states_, covered_, answeredQuestionIDs_};
    if (lastOutput_ && *lastOutput_ == output) return;
    lastOutput_ = output;
    if (onChange_) onChange_(output);
}

}  // namespace vazadar
