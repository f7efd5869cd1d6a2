#include "VazadarSessions/Pane/PaneEndpointServer.hpp"

#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Net/FDTransport.hpp"
#include "VazadarPlatform/Net/UnixPeerProcess.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Pane/PaneDiscovery.hpp"
#include "VazadarSessions/Pane/PaneHTTPConnection.hpp"
#include "VazadarSessions/Pane/PaneStateDocument.hpp"

namespace vazadar {

std::shared_ptr<PaneEndpointServer> PaneEndpointServer::create(PaneEndpointOptions options) {
    return std::shared_ptr<PaneEndpointServer>(new PaneEndpointServer(std::move(options)));
}

PaneEndpointServer::PaneEndpointServer(PaneEndpointOptions options)
    : options_(std::move(options)), queue_(std::make_shared<SerialQueue>(options_.queueLabel)),
      inputQueue_(std::make_shared<SerialQueue>(options_.inputQueueLabel)) {
    if (!options_.clock) options_.clock = [] { return monotonicSeconds(); };
    if (!options_.ownUser) options_.ownUser = effectiveUserID();
}

PaneEndpointServer::~PaneEndpointServer() {
    // Nothing runs on the queues any more once they have stopped.
    inputQueue_->stop();
    queue_->stop();
    if (listener_) listener_->stop();
    if (sweepTimer_) sweepTimer_->cancel();
    for (auto& [key, waiter] : waiters_)
        if (waiter.timer) waiter.timer->cancel();
    for (auto& [key, connection] : connections_) connection->transport->cancel();
    if (discoveryPath_ && tokenString_) PaneDiscovery::removeDiscoveryFile(*discoveryPath_, *tokenString_);
}

double PaneEndpointServer::now() const { return options_.clock(); }

void PaneEndpointServer::setOnDemandModeChange(DemandHandler handler) {
    queue_->sync([&] { onDemandModeChange_ = std::move(handler); });
}

void PaneEndpointServer::setOnInput(InputHandler handler) {
    queue_->sync([&] { onInput_ = std::move(handler); });
}

void PaneEndpointServer::setPeerForegroundTest(std::function<bool(int32_t)> test) {
    std::lock_guard lock(foregroundLock_);
    isPeerForeground_ = std::move(test);
}

// MARK: lifecycle

std::expected<void, SessionTrackerError> PaneEndpointServer::start(const std::string& socketPath,
                                                                   const std::filesystem::path& discoveryPath,
                                                                   std::optional<std::string> token) {
    if (!token) token = PaneDiscovery::makeToken();
    if (!token) return std::unexpected(SessionTrackerError::listenerFailed("random: the secure random source failed"));
    std::weak_ptr<PaneEndpointServer> weak = weak_from_this();
    auto listener = UnixSocketListener::listen(
        socketPath, *queue_,
        [weak](UniqueFD fd) {
            if (auto self = weak.lock()) self->listenerAccepted(std::move(fd));
        },
        [] {});
    if (!listener) return std::unexpected(SessionTrackerError::listenerFailed(listener.error().message));
    if (auto written = PaneDiscovery::writeDiscoveryFile(discoveryPath, socketPath, *token, *options_.ownUser); !written) {
        (*listener)->stop();
        return std::unexpected(written.error());
    }
    queue_->sync([&] {
        if (listener_) listener_->stop();
        listener_ = *listener;
        tokenString_ = *token;
        tokenBytes_ = *token;
        discoveryPath_ = discoveryPath;
        stopSweepTimerIfIdle();
    });
    return {};
}

void PaneEndpointServer::stop() {
    std::optional<std::filesystem::path> path;
    std::optional<std::string> token;
    queue_->sync([&] {
        path = std::exchange(discoveryPath_, std::nullopt);
        token = std::exchange(tokenString_, std::nullopt);
        tokenBytes_.clear();
        if (listener_) listener_->stop();
        listener_.reset();
        if (sweepTimer_) sweepTimer_->cancel();
        sweepTimer_.reset();
        closeAll();
        reportDemandIfChanged();
    });
    if (path && token) PaneDiscovery::removeDiscoveryFile(*path, *token);
}

void PaneEndpointServer::closeAll() {
    VAZADAR_DCHECK_ON(queue_);
    for (auto& [key, waiter] : waiters_)
        if (waiter.timer) waiter.timer->cancel();
    waiters_.clear();
    recentSubscriber_.reset();
    peerVisibilityOverrides_.clear();
    auto open = std::move(connections_);
    connections_.clear();
    for (auto& [key, connection] : open) {
        connection->transport->cancel();
        connection->closed = true;
    }
}

// MARK: host state and frames

void PaneEndpointServer::setHostState(PaneHostFlags flags) {
    std::weak_ptr<PaneEndpointServer> weak = weak_from_this();
    queue_->async([weak, flags = std::move(flags)] {
        auto self = weak.lock();
        if (!self) return;
        if (self->state_.setHost(flags)) self->wakeDueWaiters();
    });
}

void PaneEndpointServer::publishFrame(PaneFrame frame) {
    std::weak_ptr<PaneEndpointServer> weak = weak_from_this();
    queue_->async([weak, frame = std::move(frame)] {
        auto self = weak.lock();
        if (!self) return;
        if (self->state_.publish(frame)) self->wakeDueWaiters();
    });
}

void PaneEndpointServer::refreshDemand() {
    std::weak_ptr<PaneEndpointServer> weak = weak_from_this();
    queue_->async([weak] {
        if (auto self = weak.lock()) self->reportDemandIfChanged();
    });
}

PaneEndpointServer::Presented PaneEndpointServer::presentedRequests() {
    return queue_->sync([&] {
        return Presented{state_.epoch(), state_.presentedApproval(), state_.presentedDenyApproval(),
                         state_.presentedQuestion(), state_.rects()};
    });
}

PaneDemand PaneEndpointServer::demand() {
    return queue_->sync([&] { return computeDemand(); });
}

uint64_t PaneEndpointServer::currentSeq() {
    return queue_->sync([&] { return state_.seq(); });
}

uint64_t PaneEndpointServer::currentEpoch() {
    return queue_->sync([&] { return state_.epoch(); });
}

HTTPResponse PaneEndpointServer::stateResponse(uint64_t afterSeq) const {
    return HTTPResponse{200, PaneStateDocument::build(state_, afterSeq), std::nullopt};
}

void PaneEndpointServer::wakeDueWaiters() {
    VAZADAR_DCHECK_ON(queue_);
    if (waiters_.empty()) return;
    std::vector<PaneHTTPConnection*> due;
    for (const auto& [key, waiter] : waiters_)
        if (state_.due(waiter.afterSeq, waiter.initialHostState, waiter.visibility)) due.push_back(key);
    if (due.empty()) return;
    const double at = now();
    for (auto* key : due) {
        auto node = waiters_.extract(key);
        PollWaiter& waiter = node.mapped();
        if (waiter.timer) waiter.timer->cancel();
        recentSubscriber_ = RecentSubscriber{at, {waiter.visibility, waiter.peerPID, waiter.formFactor}};
        waiter.reply(stateResponse(waiter.afterSeq));
    }
    reportDemandIfChanged();
}

// MARK: demand

PaneDemand PaneEndpointServer::computeDemand() {
    VAZADAR_DCHECK_ON(queue_);
    std::function<bool(int32_t)> test;
    {
        std::lock_guard lock(foregroundLock_);
        test = isPeerForeground_;
    }
    std::vector<PaneDemand::Watcher> held;
    held.reserve(waiters_.size());
    for (const auto& [key, waiter] : waiters_) held.push_back({waiter.visibility, waiter.peerPID, waiter.formFactor});
    std::optional<PaneDemand::Watcher> recent;
    if (recentSubscriber_ && now() - recentSubscriber_->at < options_.recentSubscriberWindow)
        recent = recentSubscriber_->watcher;
    return PaneDemand::compute(held, recent, requestedFormFactor_, test);
}

void PaneEndpointServer::reportDemandIfChanged() {
    VAZADAR_DCHECK_ON(queue_);
    const PaneDemand demand = computeDemand();
    if (demand == lastReported_) return;
    lastReported_ = demand;
    if (!onDemandModeChange_) return;
    auto handler = onDemandModeChange_;
    auto call = [handler, demand] { handler(demand.subscriberCount, demand.mode, demand.formFactor); };
    if (options_.postToMain) options_.postToMain(std::move(call));
    else call();
}

// MARK: connections and the sweep

void PaneEndpointServer::listenerAccepted(UniqueFD fd) {
    VAZADAR_DCHECK_ON(queue_);
    const auto peer = unixPeerProcessID(fd.get());
    auto transport = std::make_shared<FDTransport>(std::move(fd), true);
    ++serialCounter_;
    acceptConnection(std::make_shared<PaneHTTPConnection>(transport, weak_from_this(), queue_, serialCounter_, peer, now()));
}

void PaneEndpointServer::acceptConnection(std::shared_ptr<PaneHTTPConnection> connection) {
    VAZADAR_DCHECK_ON(queue_);
    if (connections_.size() >= options_.maxConnections) {
        PaneHTTPConnection* oldest = nullptr;
        for (const auto& [key, held] : connections_)
            if (!held->trusted && (!oldest || held->serial < oldest->serial)) oldest = key;
        if (!oldest) {
            connection->transport->cancel();
            return;
        }
        auto evicted = connections_.at(oldest);
        evicted->close();
    }
    connections_[connection.get()] = connection;
    ensureSweepTimer();
    connection->start();
}

void PaneEndpointServer::connectionClosed(PaneHTTPConnection* connection) {
    VAZADAR_DCHECK_ON(queue_);
    auto node = connections_.extract(connection);
    if (auto waiter = waiters_.find(connection); waiter != waiters_.end()) {
        if (waiter->second.timer) waiter->second.timer->cancel();
        waiters_.erase(waiter);
        if (waiters_.empty()) recentSubscriber_.reset();
        reportDemandIfChanged();
    }
    stopSweepTimerIfIdle();
}

void PaneEndpointServer::ensureSweepTimer() {
    VAZADAR_DCHECK_ON(queue_);
    if (sweepTimer_) return;
    std::weak_ptr<PaneEndpointServer> weak = weak_from_this();
    sweepTimer_ = queue_->repeating(options_.sweepInterval, [weak] {
        if (auto self = weak.lock()) self->sweep();
    });
}

void PaneEndpointServer::stopSweepTimerIfIdle() {
    VAZADAR_DCHECK_ON(queue_);
    if (!connections_.empty() || recentSubscriber_ || !waiters_.empty()) return;
    if (sweepTimer_) sweepTimer_->cancel();
    sweepTimer_.reset();
}

void PaneEndpointServer::sweep() {
    VAZADAR_DCHECK_ON(queue_);
    const double at = now();
    std::vector<std::shared_ptr<PaneHTTPConnection>> expired;
    for (const auto& [key, connection] : connections_) {
        if (connection->awaitingReply) continue;
        if (!connection->closing && connection->requestStartedAt) {
            const double limit = connection->progress.head ? options_.requestTimeout : options_.headTimeout;
            if (at - *connection->requestStartedAt > limit) {
                expired.push_back(connection);
                continue;
            }
        }
        if (connection->pendingSends == 0 && at - connection->lastActivity > options_.idleTimeout) expired.push_back(connection);
    }
    for (auto& connection : expired) connection->close();
    if (recentSubscriber_ && waiters_.empty() && at - recentSubscriber_->at >= options_.recentSubscriberWindow)
        recentSubscriber_.reset();
    std::erase_if(peerVisibilityOverrides_,
                  [&](const auto& entry) { return at - entry.second.at >= options_.visibilityOverrideLifetime; });
    // Every tick, not only when the recent subscriber goes: which application is in front
    // may have changed without a notice.
    reportDemandIfChanged();
    stopSweepTimerIfIdle();
}

}  // namespace vazadar
