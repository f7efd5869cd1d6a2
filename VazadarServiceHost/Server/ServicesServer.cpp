#include "VazadarServiceHost/Server/ServicesServer.hpp"

#include <algorithm>
#include <chrono>
#include <future>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Server/CallParker.hpp"
#include "VazadarServiceHost/Server/ServiceConnection.hpp"
#include "VazadarServiceHost/Server/ServiceHandshake.hpp"
#include "VazadarServiceHost/Server/ServiceWireLines.hpp"
#include "VazadarServiceHost/Server/ServicesDispatcher.hpp"
#include "VazadarServiceHost/Server/ServicesDrainDelegate.hpp"

namespace vazadar {

namespace {

std::string label(std::string_view suffix) { return std::string(kApplicationIdentifierPrefix) + std::string(suffix); }

}  // namespace

ServicesServer::ServicesServer(Settings settings)
    : queue_(settings.queue ? std::move(settings.queue) : std::make_shared<SerialQueue>(label(".services"))),
      socketPath_(std::move(settings.socketPath)),
      registrations_(std::move(settings.registrations)),
      productVersion_(std::move(settings.productVersion)),
      protocolVersion_(settings.protocolVersion),
      dispatcher_(std::move(settings.dispatcher)),
      drainDelegate_(std::move(settings.drainDelegate)),
      drainTimeoutMs_(settings.drainTimeoutMs),
      parker_(settings.parker ? std::move(settings.parker) : CallParker::create()) {}

std::expected<std::shared_ptr<ServicesServer>, ServiceSocketError> ServicesServer::create(Settings settings) {
    if (!unixSocketAddress(settings.socketPath)) return std::unexpected(ServiceSocketError{"socket path longer than 103 bytes"});
    std::shared_ptr<ServicesServer> server(new ServicesServer(std::move(settings)));
    std::weak_ptr<ServicesServer> weak = server;
    auto listener = UnixSocketListener::listen(
        server->socketPath_, *server->queue_,
        [weak](UniqueFD fd) {
            if (auto self = weak.lock()) self->accept(std::move(fd));
        },
        [weak] {
            if (auto self = weak.lock()) self->noteRejectedPeer();
        });
    if (!listener) return std::unexpected(ServiceSocketError{listener.error().message});
    server->queue_->sync([&] { server->listener_ = std::move(*listener); });
    return server;
}

ServicesServer::~ServicesServer() {
    queue_->sync([&] {
        if (listener_) listener_->stop();
        listener_.reset();
        // The connections can no longer reach this server: they close without telling anyone.
        auto connections = std::move(connections_);
        for (auto& connection : connections) connection->close();
    });
}

void ServicesServer::setNativePeerCheck(std::function<bool(int fd)> check) {
    queue_->sync([&] { nativePeerCheck_ = std::move(check); });
}

ServicesCounters ServicesServer::counters() {
    return queue_->sync([&] { return counters_; });
}

void ServicesServer::accept(UniqueFD fd) {
    VAZADAR_DCHECK_ON(queue_);
    if (draining_) return;
    auto connection = std::make_shared<ServiceConnection>(std::move(fd), weak_from_this(), *queue_);
    connections_.push_back(connection);
    connection->start();
}

void ServicesServer::noteRejectedPeer() {
    VAZADAR_DCHECK_ON(queue_);
    ++counters_.rejectedPeerUID;
}

void ServicesServer::noteRejectedHello() {
    VAZADAR_DCHECK_ON(queue_);
    ++counters_.rejectedHello;
}

void ServicesServer::handleHello(ServiceConnection& connection, const std::string& line) {
    VAZADAR_DCHECK_ON(queue_);
    ServiceHandshake::Rules rules{protocolVersion_, productVersion_, registrations_, nativePeerCheck_};
    auto verdict = ServiceHandshake::check(line, rules, connection.descriptor());
    if (!verdict) {
        noteRejectedHello();
        connection.refuse(verdict.error().code, verdict.error().message);
        return;
    }
    ++counters_.authenticated;
    ++connectionSeq_;
    connection.authenticate(AuthenticatedPeer{std::move(verdict->registration), std::move(verdict->modules),
                                              "c" + std::to_string(connectionSeq_), std::move(verdict->module)});
    connection.send(ServiceWireLines::welcome(protocolVersion_, productVersion_));
}

void ServicesServer::handle(const std::string& line, ServiceConnection& connection) {
    VAZADAR_DCHECK_ON(queue_);
    ++counters_.requestsHandled;
    if (draining_) {
        connection.send(ServiceWireLines::error("draining", "the helper is draining for an update"));
        return;
    }
    if (!dispatcher_ || !connection.peer()) return;
    DispatchOutcome outcome = dispatcher_->dispatch(line, *connection.peer());
    if (const auto* reply = outcome.as<DispatchOutcome::Reply>()) {
        if (!reply->text.empty()) connection.send(reply->text);
    } else if (const auto* park = outcome.as<DispatchOutcome::Park>()) {
        std::weak_ptr<ServicesServer> weakServer = weak_from_this();
        std::weak_ptr<ServiceConnection> weakConnection = connection.weak_from_this();
        parker_->park(park->key, park->deadlineMs, queue_, [weakServer, weakConnection](const std::string& key) {
            if (auto server = weakServer.lock()) server->deliverParked(key, weakConnection);
        });
    } else if (const auto* waking = outcome.as<DispatchOutcome::ReplyWaking>()) {
        if (!waking->text.empty()) connection.send(waking->text);
        for (const auto& key : waking->wake) parker_->wake(key);
    }
}

void ServicesServer::deliverParked(const std::string& key, const std::weak_ptr<ServiceConnection>& connection) {
    VAZADAR_DCHECK_ON(queue_);
    if (!dispatcher_) return;
    // Always asked, so the dispatcher can forget the key.
    std::string reply = dispatcher_->wake(key);
    auto open = connection.lock();
    if (!reply.empty() && open && !open->isClosed()) open->send(reply);
}

void ServicesServer::connectionClosed(ServiceConnection& connection) {
    VAZADAR_DCHECK_ON(queue_);
    std::erase_if(connections_, [&](const std::shared_ptr<ServiceConnection>& c) { return c.get() == &connection; });
    if (connection.peer() && dispatcher_ && tellDispatcherOfClosures_) dispatcher_->connectionClosed(*connection.peer());
}

void ServicesServer::stopAccepting() {
    VAZADAR_DCHECK_ON(queue_);
    if (draining_) return;
    draining_ = true;
    if (listener_) listener_->stop();
    listener_.reset();
}

bool ServicesServer::runDrainDelegate() {
    auto finished = std::make_shared<std::promise<void>>();
    auto done = finished->get_future();
    // The queue lives as long as the delegate's work: an overrunning drain goes on by itself.
    auto drainQueue = std::make_shared<SerialQueue>(label(".servicehost.drain"));
    drainQueue->async([drainQueue, delegate = drainDelegate_, finished]() mutable {
        delegate->drain();
        finished->set_value();
        drainQueue.reset();
    });
    drainQueue.reset();
    return done.wait_for(std::chrono::milliseconds(std::max<int64_t>(drainTimeoutMs_, 0))) == std::future_status::ready;
}

void ServicesServer::closeAllConnections(bool tellDispatcher) {
    VAZADAR_DCHECK_ON(queue_);
    parker_->cancelAll();
    tellDispatcherOfClosures_ = tellDispatcher;
    auto connections = std::move(connections_);
    connections_.clear();
    for (auto& connection : connections) connection->close();
    tellDispatcherOfClosures_ = true;
}

void ServicesServer::drainForUpdate() {
    queue_->sync([&] { stopAccepting(); });
    const bool drained = drainDelegate_ ? runDrainDelegate() : true;
    queue_->sync([&] { closeAllConnections(drained); });
}

}  // namespace vazadar
