#include "VazadarSessions/HookServer/HTTPConnection.hpp"

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Net/HookTransport.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/HookServer/HeldRequestStore.hpp"
#include "VazadarSessions/HookServer/HookRouter.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"

namespace vazadar {

// Requests already buffered behind one that closes are still answered.
HTTPConnection::HTTPConnection(std::shared_ptr<HookTransport> t, std::weak_ptr<HookServer> s,
                               std::shared_ptr<SerialQueue> queue, uint64_t serialNumber)
    : HTTPServerConnection(std::move(t), std::move(queue), serialNumber, monotonicSeconds(), true), server(std::move(s)) {
    requestStartedAt = lastActivity;
}

double HTTPConnection::now() const { return monotonicSeconds(); }

std::optional<HTTPResponse> HTTPConnection::screenHead(const HTTPRequestHead& head) {
    auto owner = server.lock();
    if (!owner) return std::nullopt;
    return owner->screenHead(head, transport->isUnixSocket(), *this);
}

void HTTPConnection::refused() {
    if (auto owner = server.lock()) owner->rejected();
}

void HTTPConnection::sending() {
    if (!isAdapter) return;
    auto owner = server.lock();
    if (!owner) return;
    std::weak_ptr<HTTPConnection> weak = self();
    owner->queue().asyncAfter(owner->options_->adapterSendCheck, [weak] {
        auto connection = weak.lock();
        if (connection && !connection->closed && connection->pendingSends > 0) connection->close();
    });
}

void HTTPConnection::ended() {
    if (auto owner = server.lock()) owner->forget(self());
}

void HTTPConnection::route(HTTPRequest request) {
    VAZADAR_DCHECK_ON(queue());
    auto owner = server.lock();
    if (!owner) return;
    HookRouter& router = *owner->router_;
    if (!trusted && router.passesPathCheck(request.path)) {
        trusted = true;
        if (owner->acceptPaused_) owner->updateAccepting();
    }
    bool closeAfter = !(request.keepAlive && isAdapter);
    HookServer::Reply replyClosure = replier(closeAfter);
    auto result = router.route(request, isAdapter, transport->isUnixSocket(), replyClosure);
    switch (result.kind) {
    case HookRouter::RouteKind::respond:
        send(result.response, closeAfter);
        break;
    case HookRouter::RouteKind::hook:
        send(result.response, closeAfter);
        owner->reportHook(result.agent, result.event, result.body);
        break;
    case HookRouter::RouteKind::hold:
        awaitReply(true);
        owner->reportHook(result.agent, result.event, result.body);
        owner->held_->beginHold(result.agent, std::move(result.body), result.question, self(), replyClosure);
        receiveNext();
        break;
    case HookRouter::RouteKind::pending:
    case HookRouter::RouteKind::adapter:
        awaitReply(false);
        break;
    }
}

}  // namespace vazadar
