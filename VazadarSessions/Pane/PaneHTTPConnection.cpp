#include "VazadarSessions/Pane/PaneHTTPConnection.hpp"

#include "VazadarPlatform/Net/HookTransport.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Pane/PaneEndpointServer.hpp"
#include "VazadarSessions/Pane/PaneInputResult.hpp"

namespace vazadar {

PaneHTTPConnection::PaneHTTPConnection(std::shared_ptr<HookTransport> t, std::weak_ptr<PaneEndpointServer> s,
                                       SerialQueue& queue, uint64_t serialNumber, std::optional<int32_t> peer, double at)
    : transport(std::move(t)), server(std::move(s)), lastActivity(at), serial(serialNumber), peerPID(peer), queue_(queue) {}

double PaneHTTPConnection::now() const {
    auto owner = server.lock();
    return owner ? owner->now() : lastActivity;
}

void PaneHTTPConnection::start() {
    VAZADAR_DCHECK_ON(queue_);
    std::weak_ptr<PaneHTTPConnection> weak = weak_from_this();
    transport->start(queue_, [weak] {
        auto self = weak.lock();
        if (self && !self->closed) self->markClosed();
    });
    startReceive();
}

void PaneHTTPConnection::startReceive() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed || closing || receiving) return;
    receiving = true;
    std::weak_ptr<PaneHTTPConnection> weak = weak_from_this();
    transport->receive(maxReadLength, [weak](std::optional<std::string> data, bool isComplete, bool failed) {
        if (auto self = weak.lock()) self->didReceive(std::move(data), isComplete, failed);
    });
}

void PaneHTTPConnection::didReceive(std::optional<std::string> data, bool isComplete, bool failed) {
    VAZADAR_DCHECK_ON(queue_);
    receiving = false;
    if (closed) return;
    if (data && !data->empty()) {
        const double at = now();
        lastActivity = at;
        if (!requestStartedAt) requestStartedAt = at;
        buffer += *data;
        if (holdingPoll && buffer.size() >= maxBufferedBytes) {
            close();
            return;
        }
        processBuffer();
        if (closed) return;
    }
    if (failed) {
        close();
        return;
    }
    if (isComplete) {
        if (holdingPoll) {
            close();
            return;
        }
        peerDone = true;
        closeIfDrained();
        return;
    }
    if (closing) closeIfDrained();
    else if (!awaitingReply || holdingPoll) startReceive();
}

void PaneHTTPConnection::processBuffer() {
    VAZADAR_DCHECK_ON(queue_);
    while (!awaitingReply && !closing && !closed) {
        auto result = HTTPRequestParser::parse(buffer, progress);
        if (result.isNeedMore()) {
            if (buffer.size() >= maxBufferedBytes) refuse(413, "request too large");
            return;
        }
        if (result.isFailure()) {
            refuse(result.status, result.reason);
            return;
        }
        buffer.erase(0, result.consumed);
        progress = {};
        if (buffer.empty()) requestStartedAt.reset();
        else requestStartedAt = now();
        auto owner = server.lock();
        if (!owner) return;
        if (!owner->authenticate(result.request)) trusted = true;
        const bool closeAfter = !result.request.keepAlive;
        std::weak_ptr<PaneHTTPConnection> weak = weak_from_this();
        PaneEndpointServer::Reply reply = [weak, closeAfter](HTTPResponse response) {
            if (auto self = weak.lock()) self->deliverReply(response, closeAfter);
        };
        auto routed = owner->route(result.request, *this, std::move(reply));
        switch (routed.outcome) {
        case PaneEndpointServer::RouteOutcome::immediate: send(routed.response, closeAfter); break;
        case PaneEndpointServer::RouteOutcome::heldPoll:
            awaitingReply = true;
            holdingPoll = true;
            if (!closed && !closing && !receiving) startReceive();
            break;
        case PaneEndpointServer::RouteOutcome::pendingInput: awaitingReply = true; break;
        }
    }
}

void PaneHTTPConnection::refuse(int status, std::string_view reason) {
    VAZADAR_DCHECK_ON(queue_);
    send(HTTPResponse{status, "{\"error\":" + paneJSONString(reason) + "}", std::nullopt}, true);
    buffer.clear();
    progress = {};
}

void PaneHTTPConnection::send(const HTTPResponse& response, bool closeAfter) {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    if (closeAfter) closing = true;
    ++pendingSends;
    std::weak_ptr<PaneHTTPConnection> weak = weak_from_this();
    transport->send(response.serialized(closeAfter), [weak](bool failed) {
        if (auto self = weak.lock()) self->sendCompleted(failed);
    });
}

void PaneHTTPConnection::sendCompleted(bool failed) {
    VAZADAR_DCHECK_ON(queue_);
    --pendingSends;
    if (closed) return;
    if (failed) {
        close();
        return;
    }
    if (closing || peerDone) closeIfDrained();
}

void PaneHTTPConnection::deliverReply(const HTTPResponse& response, bool closeAfter) {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    awaitingReply = false;
    holdingPoll = false;
    const double at = now();
    lastActivity = at;
    if (requestStartedAt) requestStartedAt = at;
    send(response, closeAfter);
    if (closeAfter) return;
    processBuffer();
    if (awaitingReply || closed) return;
    if (peerDone) closeIfDrained();
    else startReceive();
}

void PaneHTTPConnection::closeIfDrained() {
    VAZADAR_DCHECK_ON(queue_);
    if (pendingSends > 0 || awaitingReply || closed) return;
    close();
}

void PaneHTTPConnection::close() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    transport->cancel();
    if (!closed) markClosed();
}

void PaneHTTPConnection::markClosed() {
    closed = true;
    if (auto owner = server.lock()) owner->connectionClosed(this);
}

}  // namespace vazadar
