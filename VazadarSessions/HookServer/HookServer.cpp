#include "VazadarSessions/HookServer/HookServer.hpp"

#include "VazadarContracts/Settings/AppLog.hpp"

#include <algorithm>
#include <thread>

#include <boost/asio/ip/address_v4.hpp>

#include "VazadarPlatform/Net/FDTransport.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/HookServer/HTTPConnection.hpp"
#include "VazadarSessions/HookServer/HeldRequestStore.hpp"
#include "VazadarSessions/HookServer/HookDecisionReplies.hpp"
#include "VazadarSessions/HookServer/HookRouter.hpp"

namespace vazadar {

namespace {

// Once per episode of failed accepts, on either listener.
void logAcceptFailure(const std::string& reason) {
    AppLog::log("The hook server could not accept a connection (" + reason + "); it tries again every 0.1 seconds.");
}

bool isAdapterPath(std::string_view path) { return path == "/a" || path.starts_with("/a/"); }

}  // namespace

HookServer::HookServer(Options options) : options_(std::make_shared<const Options>(std::move(options))) {
    queue_ = std::make_shared<SerialQueue>(options_->labelPrefix + ".app.sessions.hooks");
    controlQueue_ = std::make_shared<SerialQueue>(options_->labelPrefix + ".app.sessions.control");
    approvalParseQueue_ = std::make_shared<SerialQueue>(options_->labelPrefix + ".app.sessions.approvals");
    router_ = std::make_shared<HookRouter>(options_, queue_, controlQueue_);
    held_ = std::make_shared<HeldRequestStore>(options_, queue_, approvalParseQueue_);
    ignoreSIGPIPE();
}

std::shared_ptr<HookServer> HookServer::create(Options options) {
    return std::shared_ptr<HookServer>(new HookServer(std::move(options)));
}

HookServer::~HookServer() {
    // The queues stop first so that no handler runs while the sockets go away.
    queue_->stop();
    controlQueue_->stop();
    approvalParseQueue_->stop();
    if (listener_) {
        boost::system::error_code ignored;
        listener_->close(ignored);
        listener_.reset();
    }
    unixListener_.reset();
    for (auto& [raw, connection] : connections_) connection->transport->cancel();
    connections_.clear();
    held_.reset();
    router_.reset();
    sweepTimer_.reset();
    evictionTimer_.reset();
    // Released on one of our own queues: that queue's thread must be joined from elsewhere.
    SerialQueue* current = SerialQueue::current();
    for (auto* q : {&queue_, &controlQueue_, &approvalParseQueue_}) {
        if (q->get() == current) std::thread([keep = std::move(*q)] {}).detach();
    }
}

void HookServer::rejected() {
    VAZADAR_DCHECK_ON(queue_);
    if (options_->onRejected) options_->onRejected();
}

void HookServer::reportHook(const AgentKind& agent, const std::string& event, const ParsedHookBody& body) {
    VAZADAR_DCHECK_ON(queue_);
    if (options_->onHook) options_->onHook(agent, event, body, options_->currentDate());
}

std::expected<uint16_t, SessionTrackerError> HookServer::listen(uint16_t port, double) {
    using boost::asio::ip::tcp;
    std::weak_ptr<HookServer> weak = weak_from_this();
    return queue_->sync([&]() -> std::expected<uint16_t, SessionTrackerError> {
        auto acceptor = std::make_shared<tcp::acceptor>(queue_->context());
        boost::system::error_code ec;
        auto failed = [&](const boost::system::error_code& error) {
            SessionTrackerError mapped = error == boost::asio::error::address_in_use
                                             ? SessionTrackerError::portInUse(port)
                                             : SessionTrackerError::listenerFailed(error.message());
            if (options_->onStateChange) options_->onStateChange(HookServerState::failed(mapped.description()));
            boost::system::error_code ignored;
            acceptor->close(ignored);
            return std::unexpected(mapped);
        };
        acceptor->open(tcp::v4(), ec);
        if (ec) return failed(ec);
        acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
        if (ec) return failed(ec);
        acceptor->bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), ec);
        if (ec) return failed(ec);
        acceptor->listen(UnixSocketListener::backlog, ec);
        if (ec) return failed(ec);
        uint16_t bound = acceptor->local_endpoint(ec).port();
        if (ec || bound == 0) bound = port;
        listener_ = acceptor;
        if (options_->onStateChange) options_->onStateChange(HookServerState::listening(bound));
        startAccepting(acceptor);
        startSweepTimer();
        return bound;
    });
}

void HookServer::startAccepting(std::shared_ptr<boost::asio::ip::tcp::acceptor> acceptor) {
    VAZADAR_DCHECK_ON(queue_);
    tcpAccepting_ = false;
    if (acceptPaused_ || listener_ != acceptor) return;
    tcpAccepting_ = true;
    std::weak_ptr<HookServer> weak = weak_from_this();
    std::weak_ptr<boost::asio::ip::tcp::acceptor> weakAcceptor = acceptor;
    acceptor->async_accept([weak, weakAcceptor](const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket) {
        auto self = weak.lock();
        auto acceptor = weakAcceptor.lock();
        if (!self) return;
        if (!acceptor || self->listener_ != acceptor || ec == boost::asio::error::operation_aborted) {
            self->tcpAccepting_ = false;
            return;
        }
        if (ec) {
            // Out of descriptors and the like: try again shortly rather than spin.
            if (!self->tcpAcceptFailing_) {
                self->tcpAcceptFailing_ = true;
                logAcceptFailure(ec.message());
            }
            self->queue_->asyncAfter(UnixSocketListener::defaultAcceptRetryDelay, [weak, weakAcceptor] {
                auto s = weak.lock();
                auto a = weakAcceptor.lock();
                if (!s) return;
                if (a) s->startAccepting(a);
                else s->tcpAccepting_ = false;
            });
            return;
        }
        self->tcpAcceptFailing_ = false;
        self->accept(FDTransport::adopting(UniqueFD(socket.release()), false));
        self->startAccepting(acceptor);
    });
}

std::expected<void, SessionTrackerError> HookServer::listen(const std::string& unixSocketPath) {
    std::weak_ptr<HookServer> weak = weak_from_this();
    auto listener = UnixSocketListener::listen(
        unixSocketPath, *queue_,
        [weak](UniqueFD fd) {
            auto transport = std::make_shared<FDTransport>(std::move(fd), true);
            if (auto self = weak.lock()) self->accept(std::move(transport));
        },
        [weak] {
            if (auto self = weak.lock()) self->rejected();
        });
    if (!listener) return std::unexpected(SessionTrackerError::listenerFailed(listener.error().message));
    (*listener)->setOnAcceptError(logAcceptFailure);
    queue_->sync([&] {
        unixListener_ = *listener;
        startSweepTimer();
    });
    if (options_->onStateChange) options_->onStateChange(HookServerState::listening(0));
    return {};
}

size_t HookServer::untrustedCount() const {
    VAZADAR_DCHECK_ON(queue_);
    size_t count = 0;
    for (const auto& [raw, connection] : connections_) count += !connection->trusted;
    return count;
}

bool HookServer::hasRoom() const {
    VAZADAR_DCHECK_ON(queue_);
    return connections_.size() < maxConnections && untrustedCount() < maxUntrustedConnections;
}

HTTPConnection* HookServer::evictable(double now) const {
    VAZADAR_DCHECK_ON(queue_);
    HTTPConnection* oldest = nullptr;
    for (const auto& [raw, connection] : connections_) {
        if (connection->trusted || now - connection->lastActivity < options_->evictionGrace) continue;
        if (!oldest || raw->serial < oldest->serial) oldest = raw;
    }
    return oldest;
}

void HookServer::accept(std::shared_ptr<HookTransport> transport) {
    VAZADAR_DCHECK_ON(queue_);
    if (!hasRoom()) {
        if (untrustedCount() == 0) {
            transport->cancel();
            rejected();
            return;
        }
        // Without an idle connection to evict, this one goes over the limit and accepting
        // pauses until there is room again.
        if (HTTPConnection* idle = evictable(monotonicSeconds())) {
            connections_.at(idle)->close();
            rejected();
        }
    }
    ++nextSerial_;
    auto connection = std::make_shared<HTTPConnection>(transport, weak_from_this(), queue_, nextSerial_);
    connections_.emplace(connection.get(), connection);
    connection->start();
    updateAccepting();
}

void HookServer::updateAccepting() {
    VAZADAR_DCHECK_ON(queue_);
    double now = monotonicSeconds();
    // Full of trusted connections, a newcomer is refused at once rather than kept waiting.
    bool pause = !hasRoom() && untrustedCount() > 0 && !evictable(now);
    if (evictionTimer_) {
        evictionTimer_->cancel();
        evictionTimer_.reset();
    }
    if (pause) {
        double soonest = options_->evictionGrace;
        for (const auto& [raw, connection] : connections_)
            if (!connection->trusted) soonest = std::min(soonest, connection->lastActivity + options_->evictionGrace - now);
        std::weak_ptr<HookServer> weak = weak_from_this();
        evictionTimer_ = queue_->asyncAfter(std::max(soonest, 0.0), [weak] {
            if (auto self = weak.lock()) self->updateAccepting();
        });
    }
    if (pause == acceptPaused_) return;
    acceptPaused_ = pause;
    if (unixListener_) {
        if (pause) unixListener_->pause();
        else unixListener_->resume();
    }
    if (!pause && listener_ && !tcpAccepting_) startAccepting(listener_);
}

void HookServer::startSweepTimer() {
    VAZADAR_DCHECK_ON(queue_);
    if (sweepTimer_) sweepTimer_->cancel();
    std::weak_ptr<HookServer> weak = weak_from_this();
    sweepTimer_ = queue_->repeating(options_->sweepInterval, [weak] {
        if (auto self = weak.lock()) self->sweepConnections();
    });
}

void HookServer::sweepConnections() {
    VAZADAR_DCHECK_ON(queue_);
    double now = monotonicSeconds();
    auto copy = connections_;
    for (auto& [raw, connection] : copy) {
        if (connection->closed) continue;
        auto drop = [&] {
            connection->transport->cancel();
            connection->closed = true;
            forget(connection);
        };
        if (connection->lingerSince && now - *connection->lingerSince > options_->lingerLimit) {
            drop();
            continue;
        }
        if (connection->awaitingReply) continue;
        if (!connection->closing && connection->requestStartedAt) {
            double limit = connection->progress.head ? options_->bodyTimeLimit : options_->headTimeLimit;
            if (now - *connection->requestStartedAt > limit) {
                drop();
                rejected();
                continue;
            }
        }
        if (connection->pendingSends > 0) continue;
        if (now - connection->lastActivity > options_->idleLimit) drop();
    }
}

void HookServer::forget(const std::shared_ptr<HTTPConnection>& connection) {
    VAZADAR_DCHECK_ON(queue_);
    auto it = connections_.find(connection.get());
    if (it != connections_.end()) {
        connections_.erase(it);
        if (connection->isAdapter && adapterConnections_ > 0) --adapterConnections_;
    }
    held_->releaseConnection(connection);
    if (acceptPaused_) updateAccepting();
}

void HookServer::stop() {
    queue_->sync([&] {
        if (listener_) {
            boost::system::error_code ignored;
            listener_->close(ignored);
            listener_.reset();
        }
        if (unixListener_) {
            unixListener_->stop();
            unixListener_.reset();
        }
        if (sweepTimer_) {
            sweepTimer_->cancel();
            sweepTimer_.reset();
        }
        if (evictionTimer_) {
            evictionTimer_->cancel();
            evictionTimer_.reset();
        }
        acceptPaused_ = false;
        held_->releaseAll();
        auto copy = connections_;
        for (auto& [raw, connection] : copy) {
            if (connection->closed) continue;
            connection->transport->cancel();
            if (!connection->closed) {
                connection->closed = true;
                forget(connection);
            }
        }
        connections_.clear();
        adapterConnections_ = 0;
    });
    if (options_->onStateChange) options_->onStateChange(HookServerState::stopped());
}

std::vector<HeldApproval> HookServer::heldApprovals() {
    return queue_->sync([&] { return held_->heldApprovals(); });
}

size_t HookServer::connectionCount() {
    return queue_->sync([&] { return connections_.size(); });
}

std::optional<HTTPResponse> HookServer::screenHead(const HTTPRequestHead& head, bool isUnixSocket, HTTPConnection& connection) {
    VAZADAR_DCHECK_ON(queue_);
    if (!options_->adapterAPI || !isAdapterPath(head.path)) return std::nullopt;
    if (auto refusal = options_->adapterAPI->guardRequest(head.headers, head.chunked, head.length, isUnixSocket)) {
        rejected();
        return refusal;
    }
    if (connection.isAdapter) return std::nullopt;
    if (adapterConnections_ >= maxAdapterConnections) {
        rejected();
        return HTTPResponse{503, "{\"error\":{\"code\":\"limit_exceeded\",\"message\":\"at most 8 adapter connections\"}}",
                            std::nullopt};
    }
    ++adapterConnections_;
    connection.isAdapter = true;
    return std::nullopt;
}

ApprovalDecisionOutcome HookServer::decideApproval(const std::string& requestID, bool allow) {
    return queue_->sync([&] { return held_->decide(requestID, allow, false); });
}

ApprovalDecisionOutcome HookServer::decideAwayApproval(const std::string& requestID, bool allow) {
    return queue_->sync([&] { return held_->decide(requestID, allow, true); });
}

QuestionAnswerOutcome HookServer::answerQuestion(const std::string& requestID, const std::string& digest,
                                                 const std::vector<std::vector<int>>& answers) {
    return queue_->sync([&] { return held_->answer(requestID, digest, answers, false); });
}

QuestionAnswerOutcome HookServer::answerAwayQuestion(const std::string& requestID, const std::string& digest,
                                                     const std::vector<std::vector<int>>& answers) {
    return queue_->sync([&] { return held_->answer(requestID, digest, answers, true); });
}

void HookServer::extendHold(const std::string& requestID, Date until) {
    queue_->sync([&] { held_->extendHold(requestID, until); });
}

void HookServer::releaseHeld(const std::string& requestID) {
    std::weak_ptr<HeldRequestStore> weak = held_;
    queue_->async([weak, requestID] {
        if (auto held = weak.lock()) held->respond(requestID, noDecisionReply());
    });
}

void HookServer::releaseHeldNow(const std::string& requestID) {
    VAZADAR_DCHECK_ON(queue_);
    held_->respond(requestID, noDecisionReply());
}

}  // namespace vazadar
