#include "vazadar-mcp/Facade.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "vazadar-mcp/Replies.hpp"
#include "vazadar-mcp/StartUp.hpp"
#include "vazadar-mcp/StrictJSONScanner.hpp"

namespace vazadar::mcp {

namespace {

constexpr std::string_view reconciliationMessage =
    "This Vazadar connection belongs to another Vazadar version; reconnect it in Vazadar";
constexpr std::string_view unauthorizedMessage = "Vazadar refused this connection's registration; reconnect it in Vazadar";

}  // namespace

bool writeAll(int fd, std::string_view bytes, bool socket) {
    while (!bytes.empty()) {
        ssize_t wrote = socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) : ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

std::optional<int> connectServicesSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_un address{};
    if (path.empty() || path.size() > 103 || path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

Facade::Facade(Settings settings)
    : settings_(std::move(settings)), stdinReader_(settings_.inputFD, requestLineLimit) {}

Facade::~Facade() {
    if (sock_) ::close(*sock_);
}

void Facade::writeOut(std::string line) {
    line += '\n';
    (void)writeAll(settings_.outputFD, line);
}

bool Facade::writeAnswer(std::string line) {
    line += '\n';
    return writeAll(settings_.outputFD, line);
}

void Facade::logLine(std::string_view text) {
    std::string line = "vazadar-mcp: ";
    line += text;
    line += '\n';
    (void)writeAll(settings_.errorFD, line);
}

std::optional<std::string> Facade::readRegistrationSecret() const {
    auto text = StartUp::readLimitedFile(settings_.secretPath, StartUp::registrationFileLimit);
    if (!text) return std::nullopt;
    return StartUp::registrationSecret(*text, settings_.registration);
}

void Facade::run() {
    while (!finished_) {
        LineResult result = stdinReader_.nextLine();
        if (result.kind != LineResult::Kind::none) {
            handleLine(result);
        } else if (!stdinReader_.fill()) {
            return;
        }
        while (sock_ && !finished_) pumpConnected();
    }
}

void Facade::handleLine(const LineResult& result) {
    if (result.kind == LineResult::Kind::overLong) {
        writeOut(Replies::lineLimitError());
        return;
    }
    ParsedRequest request = StrictJSONScanner::parseRequest(result.bytes);
    if (request.kind == ParsedRequest::Kind::notObject) {
        writeOut(Replies::notObjectError());
        return;
    }
    if (request.kind == ParsedRequest::Kind::invalid) {
        writeOut(Replies::invalidJSONError());
        return;
    }
    if (!request.id) return;
    const std::string& id = *request.id;
    if (ensureConnected()) {
        if (!forward(result.bytes)) {
            disconnect();
            writeOut(Replies::serviceUnavailableError(id));
        }
    } else if (rejection_) {
        writeOut(Replies::refusalError(id, rejection_->category, rejection_->message));
    } else if (request.method == "initialize") {
        writeOut(Replies::initializeResult(id, settings_.module, result.bytes));
    } else if (request.method == "tools/list") {
        writeOut(Replies::toolsListResult(id, settings_.module));
    } else {
        writeOut(Replies::serviceUnavailableError(id));
    }
}

void Facade::pumpConnected() {
    while (sock_ && !finished_) {
        LineResult answer = socketReader_->nextLine();
        if (!socketReader_->discarding()) flushOverflow();
        if (answer.kind == LineResult::Kind::line) {
            auto picked = StrictJSONScanner::pickMembers(answer.bytes, {"id"});
            if (picked && picked->contains("id")) pending_.release(picked->at("id"));
            if (!writeAnswer(std::move(answer.bytes))) finished_ = true;
            continue;
        }
        if (answer.kind == LineResult::Kind::overLong) {
            logLine("discarded an over-long helper line");
            if (pending_.count() != 1) {
                finished_ = true;
                return;
            }
            overflowID_ = pending_.ids().front();
            if (!socketReader_->discarding()) flushOverflow();
            continue;
        }
        LineResult request = stdinReader_.nextLine();
        if (request.kind == LineResult::Kind::overLong) {
            writeOut(Replies::lineLimitError());
            continue;
        }
        if (request.kind == LineResult::Kind::line) {
            if (!forward(request.bytes)) {
                disconnect();
                ParsedRequest parsed = StrictJSONScanner::parseRequest(request.bytes);
                if (parsed.kind == ParsedRequest::Kind::request && parsed.id)
                    writeOut(Replies::serviceUnavailableError(*parsed.id));
                return;
            }
            continue;
        }
        pollfd entries[2] = {{settings_.inputFD, POLLIN, 0}, {*sock_, POLLIN, 0}};
        int ready = ::poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            disconnect();
            return;
        }
        constexpr short readable = POLLIN | POLLERR | POLLHUP;
        if (entries[1].revents & readable) {
            if (!socketReader_->fill()) {
                flushOverflow();
                disconnect();
                return;
            }
        } else if (entries[0].revents & readable) {
            if (!stdinReader_.fill()) {
                finished_ = true;
                return;
            }
        }
    }
}

bool Facade::forward(const std::string& line) {
    ParsedRequest request = StrictJSONScanner::parseRequest(line);
    if (request.kind == ParsedRequest::Kind::request && request.id && !pending_.admit(*request.id)) {
        writeOut(Replies::inFlightError(*request.id));
        return true;
    }
    return writeAll(*sock_, line + "\n", true);
}

void Facade::flushOverflow() {
    if (!overflowID_) return;
    writeOut(Replies::wireBudgetError(*overflowID_));
    pending_.release(*overflowID_);
    overflowID_.reset();
}

void Facade::disconnect() {
    if (sock_) ::close(*sock_);
    sock_.reset();
    socketReader_.reset();
    pending_.clear();
    overflowID_.reset();
}

std::optional<int> Facade::ensureConnected() {
    if (sock_) return sock_;
    if (rejection_) return std::nullopt;
    auto socket = connectServicesSocket(settings_.socketPath);
    if (!socket) return std::nullopt;
    auto secret = readRegistrationSecret();
    if (!secret) {
        logLine("cannot read registration secret: " + settings_.secretPath);
        ::close(*socket);
        return std::nullopt;
    }
    LineReader reader(*socket, wireBudget - 1);
    switch (handshake(*socket, reader, *secret)) {
    case Handshake::accepted:
        sock_ = socket;
        socketReader_.emplace(std::move(reader));
        return sock_;
    case Handshake::failed:
        logLine("helper handshake failed: " + settings_.socketPath);
        break;
    case Handshake::refused:
        logLine("registration refused (" + rejection_->category + ")");
        break;
    }
    ::close(*socket);
    return std::nullopt;
}

Facade::Handshake Facade::handshake(int socket, LineReader& reader, const std::string& secret) {
    std::string hello = R"({"type":"hello","registration":")" + settings_.registration + R"(","secret":")" + secret +
                        R"(","protocol":1,"productVersion":")" + settings_.productVersion + R"(","module":")" +
                        std::string(handshakeName(settings_.module)) + "\"}\n";
    if (!writeAll(socket, hello, true)) return Handshake::failed;
    pollfd entry{socket, POLLIN, 0};
    if (::poll(&entry, 1, settings_.handshakeWaitMs) <= 0) return Handshake::failed;
    if (!(entry.revents & (POLLIN | POLLERR | POLLHUP))) return Handshake::failed;
    if (!reader.fill()) return Handshake::failed;
    LineResult line = reader.nextLine();
    if (line.kind != LineResult::Kind::line) return Handshake::failed;
    auto members = StrictJSONScanner::pickMembers(line.bytes, {"type", "protocol", "code", "message"});
    if (!members) return Handshake::failed;
    auto type = members->contains("type") ? StrictJSONScanner::literalContent(members->at("type")) : std::nullopt;
    if (!type) return Handshake::failed;
    if (*type == "welcome")
        return members->contains("protocol") && members->at("protocol") == "1" ? Handshake::accepted : Handshake::failed;
    if (*type != "error") return Handshake::failed;
    auto code = members->contains("code") ? StrictJSONScanner::literalContent(members->at("code")) : std::nullopt;
    if (code == "draining") return Handshake::failed;
    if (code == "version_mismatch" || code == "protocol_mismatch")
        rejection_ = Rejection{"RECONCILIATION_REQUIRED", std::string(reconciliationMessage)};
    else
        rejection_ = Rejection{"UNAUTHORIZED", std::string(unauthorizedMessage)};
    return Handshake::refused;
}

}  // namespace vazadar::mcp
