#include "VazadarSessions/Pane/PaneHTTPConnection.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Pane/PaneEndpointServer.hpp"

namespace vazadar {

// A request behind one that closes the connection is not answered.
PaneHTTPConnection::PaneHTTPConnection(std::shared_ptr<HookTransport> t, std::weak_ptr<PaneEndpointServer> s,
                                       std::shared_ptr<SerialQueue> queue, uint64_t serialNumber,
                                       std::optional<int32_t> peer, double at)
    : HTTPServerConnection(std::move(t), std::move(queue), serialNumber, at, false), server(std::move(s)), peerPID(peer) {}

double PaneHTTPConnection::now() const {
    auto owner = server.lock();
    return owner ? owner->now() : lastActivity;
}

void PaneHTTPConnection::route(HTTPRequest request) {
    VAZADAR_DCHECK_ON(queue());
    auto owner = server.lock();
    if (!owner) return;
    if (!owner->authenticate(request)) trusted = true;
    const bool closeAfter = !request.keepAlive;
    auto routed = owner->route(request, *this, replier(closeAfter));
    switch (routed.outcome) {
    case PaneEndpointServer::RouteOutcome::immediate: send(routed.response, closeAfter); break;
    case PaneEndpointServer::RouteOutcome::heldPoll:
        awaitReply(true);
        receiveNext();
        break;
    case PaneEndpointServer::RouteOutcome::pendingInput: awaitReply(false); break;
    }
}

void PaneHTTPConnection::ended() {
    if (auto owner = server.lock()) owner->connectionClosed(this);
}

}  // namespace vazadar
