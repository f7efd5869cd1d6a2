#include "VazadarServiceHost/Server/ServiceConnection.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Net/FDTransport.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarServiceHost/Server/ServiceWireLines.hpp"
#include "VazadarServiceHost/Server/ServicesServer.hpp"

namespace vazadar {

ServiceConnection::ServiceConnection(UniqueFD fd, std::weak_ptr<ServicesServer> server, SerialQueue& queue)
    : transport_(std::make_shared<FDTransport>(std::move(fd))), server_(std::move(server)), queue_(queue) {}

ServiceConnection::~ServiceConnection() = default;

int ServiceConnection::descriptor() const { return transport_->descriptor(); }

void ServiceConnection::start() {
    VAZADAR_DCHECK_ON(queue_);
    if (started_ || closed_) return;
    started_ = true;
    transport_->start(queue_, {});
    readNext();
}

void ServiceConnection::readNext() {
    if (closed_) return;
    std::weak_ptr<ServiceConnection> weak = weak_from_this();
    transport_->receive(ServiceWireLines::readChunkBytes, [weak](std::optional<std::string> data, bool isComplete, bool failed) {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        if (data && !data->empty()) {
            self->received(std::move(*data));
            self->readNext();
        } else if (isComplete || failed) {
            self->close();
        } else {
            self->readNext();
        }
    });
}

void ServiceConnection::received(std::string bytes) {
    VAZADAR_DCHECK_ON(queue_);
    if (buffer_.empty()) buffer_ = std::move(bytes);
    else buffer_ += bytes;
    consumeLines();
}

void ServiceConnection::consumeLines() {
    auto keepAlive = shared_from_this();
    size_t start = 0;
    while (!closed_) {
        size_t end = buffer_.find('\n', std::max(start, scanned_));
        if (end == std::string::npos) break;
        std::string line = buffer_.substr(start, end - start);
        start = end + 1;
        scanned_ = start;
        if (!unicode::isValidUTF8(line)) {
            if (auto server = server_.lock(); server && !peer_) server->noteRejectedHello();
            refuse("auth_failed", "lines must be UTF-8 JSON");
            return;
        }
        handleLine(line);
    }
    if (closed_) return;
    buffer_.erase(0, start);
    scanned_ = buffer_.size();
    if (buffer_.size() > ServiceWireLines::maxInboundLineBytes) close();
}

void ServiceConnection::handleLine(const std::string& line) {
    auto server = server_.lock();
    if (!server) {
        close();
        return;
    }
    if (!peer_) server->handleHello(*this, line);
    else server->handle(line, *this);
}

void ServiceConnection::send(std::string_view line) {
    VAZADAR_DCHECK_ON(queue_);
    if (closed_) return;
    std::string framed;
    if (line.size() + 1 <= ServiceWireLines::wireBudget) {
        framed.reserve(line.size() + 1);
        framed = line;
    } else {
        auto replacement = ServiceWireLines::wireBudgetReplacement(line);
        if (!replacement || replacement->size() + 1 > ServiceWireLines::wireBudget) {
            close();
            return;
        }
        framed = std::move(*replacement);
    }
    framed += '\n';
    if (transport_->queuedBytes() + framed.size() > ServiceWireLines::wireBudget) {
        close();
        return;
    }
    std::weak_ptr<ServiceConnection> weak = weak_from_this();
    transport_->send(std::move(framed), [weak](bool failed) {
        if (!failed) return;
        if (auto self = weak.lock()) self->close();
    });
}

void ServiceConnection::refuse(std::string_view code, std::string_view message) {
    send(ServiceWireLines::error(code, message));
    close();
}

void ServiceConnection::close() {
    VAZADAR_DCHECK_ON(queue_);
    if (closed_) return;
    closed_ = true;
    auto keepAlive = shared_from_this();
    buffer_.clear();
    scanned_ = 0;
    transport_->cancel();
    if (auto server = server_.lock()) server->connectionClosed(*this);
}

}  // namespace vazadar
