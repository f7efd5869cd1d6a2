#include "VazadarSessions/HookServer/HTTPServerConnection.hpp"

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Net/HookTransport.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

HTTPServerConnection::HTTPServerConnection(std::shared_ptr<HookTransport> t, std::shared_ptr<SerialQueue> queue,
                                           uint64_t serialNumber, double at, bool pipelinesAfterClose)
    : transport(std::move(t)), lastActivity(at), serial(serialNumber), queue_(std::move(queue)),
      pipelinesAfterClose_(pipelinesAfterClose) {}

void HTTPServerConnection::start() {
    VAZADAR_DCHECK_ON(queue_);
    std::weak_ptr<HTTPServerConnection> weak = weak_from_this();
    transport->start(*queue_, [weak] {
        if (auto self = weak.lock()) self->finish();
    });
    receiveNext();
}

void HTTPServerConnection::receiveNext() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed || (closing && !lingerBytesLeft) || receiving) return;
    receiving = true;
    std::weak_ptr<HTTPServerConnection> weak = weak_from_this();
    transport->receive(maxReadLength, [weak](std::optional<std::string> data, bool isComplete, bool failed) {
        if (auto self = weak.lock()) self->didReceive(std::move(data), isComplete, failed);
    });
}

void HTTPServerConnection::didReceive(std::optional<std::string> data, bool isComplete, bool failed) {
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
        const double at = now();
        lastActivity = at;
        if (!requestStartedAt) requestStartedAt = at;
        buffer += *data;
        if (holdingReply && buffer.size() >= maxBufferedBytes) {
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
        if (holdingReply) {
            close();
            return;
        }
        peerDone = true;
        endCheck();
        return;
    }
    if (!closing) {
        if (!awaitingReply || holdingReply) receiveNext();
    } else if (lingerBytesLeft) {
        receiveNext();
    } else {
        endCheck();
    }
}

void HTTPServerConnection::endCheck() {
    VAZADAR_DCHECK_ON(queue_);
    if (pendingSends == 0 && !awaitingReply) close();
}

void HTTPServerConnection::processBuffer() {
    VAZADAR_DCHECK_ON(queue_);
    while (!awaitingReply && !closed && (pipelinesAfterClose_ || !closing)) {
        auto result = HTTPRequestParser::parse(buffer, progress);
        if (!headScreened && progress.head) {
            headScreened = true;
            if (auto refusal = screenHead(*progress.head)) {
                send(*refusal, true);
                const auto& head = *progress.head;
                size_t buffered = buffer.size() > head.bodyStart ? buffer.size() - head.bodyStart : 0;
                if (!head.chunked && head.length <= maxLingerBodyBytes && buffered < head.length) {
                    lingerBytesLeft = head.length - buffered;
                    lingerSince = now();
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
            if (!buffer.empty()) requestStartedAt = now();
            else requestStartedAt.reset();
            route(std::move(result.request));
            break;
        }
    }
}

void HTTPServerConnection::fail(int status, std::string_view reason) {
    VAZADAR_DCHECK_ON(queue_);
    refused();
    auto text = JSONValue(reason).sortedJSONData();
    send(HTTPResponse{status, "{\"error\":" + (text ? *text : std::string("\"\"")) + "}", std::nullopt}, true);
    buffer.clear();
    progress = {};
}

void HTTPServerConnection::send(const HTTPResponse& response, bool closeAfter) {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    if (closeAfter) closing = true;
    ++pendingSends;
    sending();
    std::weak_ptr<HTTPServerConnection> weak = weak_from_this();
    transport->send(response.serialized(closeAfter), [weak](bool failed) {
        if (auto self = weak.lock()) self->didSend(failed);
    });
}

void HTTPServerConnection::didSend(bool failed) {
    VAZADAR_DCHECK_ON(queue_);
    --pendingSends;
    if (failed) {
        close();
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

void HTTPServerConnection::awaitReply(bool holding) {
    VAZADAR_DCHECK_ON(queue_);
    awaitingReply = true;
    holdingReply = holding;
}

HTTPServerConnection::Reply HTTPServerConnection::replier(bool closeAfter) {
    std::weak_ptr<HTTPServerConnection> weak = weak_from_this();
    return [weak, closeAfter](HTTPResponse response) {
        if (auto self = weak.lock()) self->reply(response, closeAfter);
    };
}

void HTTPServerConnection::reply(const HTTPResponse& response, bool closeAfter) {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    awaitingReply = false;
    holdingReply = false;
    const double at = now();
    lastActivity = at;
    if (requestStartedAt) requestStartedAt = at;
    send(response, closeAfter);
    if (closeAfter) return;
    processBuffer();
    if (awaitingReply || closed) return;
    if (peerDone) {
        if (pendingSends == 0) close();
    } else {
        receiveNext();
    }
}

void HTTPServerConnection::finish() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    closed = true;
    ended();
}

void HTTPServerConnection::close() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed) return;
    transport->cancel();
    finish();
}

}  // namespace vazadar
