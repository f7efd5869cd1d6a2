#include "Vazadar/VazadarApp/Services/Client/UnixSocketServicesTransport.hpp"

#include <array>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

using Outcome = std::expected<void, ServicesClientError>;

// The refusal an error line carries; nothing for any other line.
std::optional<ServicesClientError> refusal(const std::optional<JSONValue>& line) {
    if (!line) return std::nullopt;
    const JSONValue* type = line->member("type");
    if (!type || type->stringValue() != "error") return std::nullopt;
    const JSONValue* code = line->member("code");
    auto text = code ? code->stringValue() : std::nullopt;
    return ServicesClientError::refused(text ? std::string(*text) : "unknown");
}

std::optional<JSONValue> objectLine(const std::string& line) {
    auto value = JSONValue::decode(line);
    if (!value || !value->objectValue()) return std::nullopt;
    return std::move(*value);
}

}  // namespace

UnixSocketServicesTransport::UnixSocketServicesTransport(std::string socketPath, std::string productVersion,
                                                         int32_t timeoutMs,
                                                         std::function<std::optional<ServicesRegistration>()> registration,
                                                         std::function<std::optional<std::string>()> onConnect)
    : socketPath_(std::move(socketPath)), productVersion_(std::move(productVersion)), timeoutMs_(timeoutMs),
      registration_(std::move(registration)), onConnect_(std::move(onConnect)) {}

std::string UnixSocketServicesTransport::helloLine(const ServicesRegistration& registration,
                                                   const std::string& productVersion) {
    auto encoded = JSONValue(JSONValue::Object{{"type", JSONValue("hello")},
                                               {"registration", JSONValue(registration.id)},
                                               {"secret", JSONValue(registration.secret)},
                                               {"protocol", JSONValue(1)},
                                               {"productVersion", JSONValue(productVersion)}})
                       .sortedJSONData();
    return encoded ? *encoded : std::string();
}

std::expected<std::string, ServicesClientError> UnixSocketServicesTransport::roundTrip(const std::string& line) {
    std::lock_guard guard(lock_);
    auto fail = [this](ServicesClientError error) {
        disconnect();
        return std::unexpected(std::move(error));
    };
    if (!socket_) {
        if (auto opened = open(); !opened) return fail(opened.error());
    }
    if (auto written = write(line); !written) return fail(written.error());
    auto reply = readLine();
    if (!reply) return fail(reply.error());
    if (auto refused = refusal(objectLine(*reply))) return fail(*refused);
    return reply;
}

Outcome UnixSocketServicesTransport::open() {
    auto registration = registration_ ? registration_() : std::nullopt;
    if (!registration) return std::unexpected(ServicesClientError::notRunning());
    auto connected = BlockingUnixSocket::connect(socketPath_);
    if (!connected) {
        if (connected.error().step == BlockingUnixSocket::ConnectError::Step::socket)
            return std::unexpected(ServicesClientError::transport("socket: errno " + std::to_string(connected.error().error)));
        return std::unexpected(ServicesClientError::notRunning());
    }
    socket_.emplace(std::move(*connected));
    buffer_.clear();

    const std::string hello = helloLine(*registration, productVersion_);
    if (hello.empty()) return std::unexpected(ServicesClientError::malformedReply());
    if (auto written = write(hello); !written) return written;
    auto answer = readLine();
    if (!answer) return std::unexpected(answer.error());
    auto object = objectLine(*answer);
    if (!object) return std::unexpected(ServicesClientError::malformedReply());
    if (auto refused = refusal(object)) return std::unexpected(*refused);
    const JSONValue* type = object->member("type");
    if (!type || type->stringValue() != "welcome") return std::unexpected(ServicesClientError::malformedReply());

    if (onConnect_) {
        if (auto first = onConnect_()) {
            if (auto written = write(*first); !written) return written;
            if (auto dropped = readLine(); !dropped) return std::unexpected(dropped.error());
        }
    }
    return {};
}

Outcome UnixSocketServicesTransport::write(const std::string& line) {
    std::string bytes = line;
    bytes.push_back('\n');
    auto written = socket_->writeAll(bytes);
    if (!written) return std::unexpected(ServicesClientError::transport("write: errno " + std::to_string(written.error())));
    return {};
}

std::expected<std::string, ServicesClientError> UnixSocketServicesTransport::readLine() {
    std::array<char, readChunk> chunk;
    for (;;) {
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = unicode::sanitizeUTF8(std::string_view(buffer_).substr(0, end));
            buffer_.erase(0, end + 1);
            return line;
        }
        if (buffer_.size() > unfinishedLineLimit) return std::unexpected(ServicesClientError::malformedReply());
        auto read = socket_->readSome(chunk, timeoutMs_);
        switch (read.status) {
            case BlockingUnixSocket::Read::Status::data: buffer_.append(chunk.data(), read.count); break;
            case BlockingUnixSocket::Read::Status::timedOut:
                return std::unexpected(ServicesClientError::transport("timed out waiting for the helper"));
            case BlockingUnixSocket::Read::Status::closed:
                return std::unexpected(ServicesClientError::transport("the helper closed the connection"));
        }
    }
}

void UnixSocketServicesTransport::disconnect() {
    socket_.reset();
    buffer_.clear();
}

}  // namespace vazadar
