#include "VazadarSessions/HookServer/HTTPConnection.hpp"

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Net/HookTransport.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/HookServer/HeldRequestStore.hpp"
#include "VazadarSessions/HookServer/HookRouter.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"

namespace vazadar {

HTTPConnection::HTTPConnection(std::shared_ptr<HookTransport> t, std::weak_ptr<HookServer> s,
                               std::shared_ptr<SerialQueue> queue, uint64_t serialNumber)
    : transport(std::move(t)), server(std::move(s)), lastActivity(monotonicSeconds()), requestStartedAt(monotonicSeconds()),
      serial(serialNumber), queue_(std::move(queue)) {}

void HTTPConnection::receiveNext() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed || (closing && !lingerBytesLeft) || receiving) return;
    receiving = true;
    std::weak_ptr<HTTPConnection> weak = weak_from_this();
    transport->receive(maxReadLength, [weak](std::optional<std::string> data, bool isComplete, bool failed) {
        if (auto self = weak.lock()) self->didReceive(std::move(data), isComplete, failed);
    });
}

void HTTPConnection::didReceive(std::optional<std::string> data, bool isComplete, bool failed) {
    VAZADAR_DCHECK_ON(queue_);
    receiving = false;
    if (closed) return;
    if (lingerBytesLeft) {
        size_t got = data ? data->size() : 0;
        size_t left = *lingerBytesLeft > got ? *lingerBytesLeft - got : 0;
        if (failed) {
            close();
            return;
        }
        if (!isComplete && left > 0) {
            lingerBytesLeft = left;
            receiveNext();
            return;
        }
        if (isComplete) peerDone = true;
        lingerBytesLeft.reset();
        lingerSince.reset();
        endCheck();
        return;
    }
    if (data && !data->empty()) {
        double now = monotonicSeconds();
        lastActivity = now;
        if (!requestStartedAt) requestStartedAt = now;
        buffer += *data;
        if (holdsApproval && buffer.size() >= maxBufferedBytes) {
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
        if (holdsApproval) {
            close();
            return;
        }
        peerDone = true;
        endCheck();
        return;
    }
    if (!closing) {
        if (!awaitingReply || holdsApproval) receiveNext();
    } else if (lingerBytesLeft) {
        receiveNext();
    } else {
        endCheck();
    }
}

void HTTPConnection::endCheck() {
    VAZADAR_DCHECK_ON(queue_);
    if (pendingSends == 0 && !awaitingReply) close();
}

void HTTPConnection::processBuffer() {
    VAZADAR_DCHECK_ON(queue_);
    if (awaitingReply) return;
    while (!closed) {
        auto result = HTTPRequestParser::parse(buffer, progress);
        auto owner = server.lock();
        if (!headScreened && progress.head && owner) {
            headScreened = true;
            if (auto refusal = owner->screenHead(*progress.head, transport->isUnixSocket(), *this)) {
                send(*refusal, true);
                const auto& head = *progress.head;
                size_t buffered = buffer.size() > head.bodyStart ? buffer.size() - head.bodyStart : 0;
                if (!head.chunked && head.length <= maxLingerBodyBytes && buffered < head.length) {
                    lingerBytesLeft = head.length - buffered;
                    lingerSince = monotonicSeconds();
                }
                buffer.clear();
                progress = {};
                return;
            }
        }
        switch (result.kind) {
        case HTTPParseResult::Kind::needMore:
            if (buffer.size() >= maxBufferedBytes) fail(413, "request too large");
            return;
        case HTTPParseResult::Kind::failure:
            fail(result.status, result.reason);
            return;
        case HTTPParseResult::Kind::request:
            buffer.erase(0, result.consumed);
            progress = {};
            headScreened = false;
            if (!buffer.empty()) requestStartedAt = monotonicSeconds();
            else requestStartedAt.reset();
            handle(std::move(result.request));
            if (awaitingReply) return;
            break;
        }
    }
}

void HTTPConnection::fail(int status, std::string_view reason) {
    VAZADAR_DCHECK_ON(queue_);
    if (auto owner = server.lock()) owner->rejected();
    // Reasons are the parser's and this file's constant texts, none of which needs escaping.
    std::string body = "{\"error\":\"";
    body += reason;
    body += "\"}";
    send(HTTPResponse{status, std::move(body), std::nullopt}, true);
    buffer.clear();
    progress = {};
}

void HTTPConnection::send(const HTTPResponse& response, bool closeAfter) {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    if (closeAfter) closing = true;
    ++pendingSends;
    std::weak_ptr<HTTPConnection> weak = weak_from_this();
    if (isAdapter) {
        if (auto owner = server.lock()) {
            owner->queue().asyncAfter(owner->options_->adapterSendCheck, [weak] {
                auto self = weak.lock();
                if (self && !self->closed && self->pendingSends > 0) self->close();
            });
        }
    }
    transport->send(response.serialized(closeAfter), [weak](bool failed) {
        if (auto self = weak.lock()) self->didSend(failed);
    });
}

void HTTPConnection::didSend(bool failed) {
    VAZADAR_DCHECK_ON(queue_);
    --pendingSends;
    if (failed) {
        if (!closed) {
            transport->cancel();
            finish();
        }
        return;
    }
    if (pendingSends == 0 && !awaitingReply) {
        if (closing) {
            if (!(lingerBytesLeft && !peerDone)) close();
        } else if (peerDone) {
            close();
        }
    }
}

void HTTPConnection::reply(const HTTPResponse& response, bool closeAfter) {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    awaitingReply = false;
    holdsApproval = false;
    double now = monotonicSeconds();
    lastActivity = now;
    if (requestStartedAt) requestStartedAt = now;
    send(response, closeAfter);
    if (!closeAfter) {
        processBuffer();
        if (!awaitingReply && !closed) {
            if (peerDone) {
                if (pendingSends == 0) close();
            } else {
                receiveNext();
            }
        }
    }
}

void HTTPConnection::finish() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    closed = true;
    if (auto owner = server.lock()) owner->forget(shared_from_this());
}

void HTTPConnection::close() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    transport->cancel();
    finish();
}

void HTTPConnection::transportEnded() {
    VAZADAR_DCHECK_ON(queue_);
    finish();
}

void HTTPConnection::handle(HTTPRequest request) {
    VAZADAR_DCHECK_ON(queue_);
    auto owner = server.lock();
    if (!owner) return;
    HookRouter& router = *owner->router_;
    if (!trusted && router.passesPathCheck(request.path)) {
        trusted = true;
        if (owner->acceptPaused_) owner->updateAccepting();
    }
    bool closeAfter = !(request.keepAlive && isAdapter);
    std::weak_ptr<HTTPConnection> weak = weak_from_this();
    HookServer::Reply replyClosure = [weak, closeAfter](HTTPResponse response) {
        if (auto self = weak.lock()) self->reply(response, closeAfter);
    };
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
        awaitingReply = true;
        holdsApproval = true;
        owner->reportHook(result.agent, result.event, result.body);
        owner->held_->beginHold(result.agent, std::move(result.body), result.question, shared_from_this(), replyClosure);
        receiveNext();
        break;
    case HookRouter::RouteKind::pending:
    case HookRouter::RouteKind::adapter:
        awaitingReply = true;
        break;
    }
}

}  // namespace vazadar
