#include "VazadarSessions/Sources/Codex/CodexApprovalUnixWebSocket.hpp"

#include <map>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA1.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"

namespace vazadar {

namespace {

constexpr std::string_view acceptGUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimSpaceTab(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace

CodexApprovalUnixWebSocket::CodexApprovalUnixWebSocket(std::string key) : key_(std::move(key)) {}

std::string CodexApprovalUnixWebSocket::handshakeRequest() const {
    return "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key_ +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

bool CodexApprovalUnixWebSocket::validateHandshake(std::string_view response) const {
    auto lines = split(response, "\r\n");
    std::vector<std::string_view> words;
    for (auto word : split(lines.front(), " "))
        if (!word.empty()) words.push_back(word);
    if (words.size() < 2 || words[0] != "HTTP/1.1" || words[1] != "101") return false;
    std::map<std::string, std::string> headers;
    for (size_t i = 1; i < lines.size(); ++i) {
        size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos) return false;
        auto name = asciiLower(lines[i].substr(0, colon));
        if (!headers.emplace(name, std::string(trimSpaceTab(lines[i].substr(colon + 1)))).second) return false;
    }
    auto digest = sha1(key_ + std::string(acceptGUID));
    if (!digest) return false;
    const std::string expected = base64Encode(std::string_view(reinterpret_cast<const char*>(digest->data()), digest->size()));
    auto upgrade = headers.find("upgrade");
    if (upgrade == headers.end() || asciiLower(upgrade->second) != "websocket") return false;
    bool connectionUpgrade = false;
    if (auto connection = headers.find("connection"); connection != headers.end()) {
        const std::string tokens = asciiLower(connection->second);
        for (auto token : split(tokens, ","))
            if (trimSpaceTab(token) == "upgrade") connectionUpgrade = true;
    }
    if (!connectionUpgrade) return false;
    auto accept = headers.find("sec-websocket-accept");
    if (accept == headers.end() || accept->second != expected) return false;
    return !headers.contains("sec-websocket-extensions") && !headers.contains("sec-websocket-protocol");
}

void CodexApprovalUnixWebSocket::consume(size_t n) {
    head_ += n;
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    } else if (head_ >= 65536 && head_ * 2 >= bytes_.size()) {
        bytes_.erase(0, head_);
        head_ = 0;
    }
}

std::expected<std::vector<CodexApprovalUnixWebSocket::Event>, CodexApprovalUnixWebSocket::Failure>
CodexApprovalUnixWebSocket::receive(std::string_view chunk) {
    std::vector<Event> events;
    if (closed_) return events;
    if (chunk.size() > maxBufferedBytes || bufferedBytes() + chunk.size() > maxBufferedBytes)
        return std::unexpected(Failure::oversized);
    bytes_.append(chunk);
    if (!opened_) {
        std::string_view buffered(bytes_.data() + head_, bufferedBytes());
        size_t end = buffered.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            if (buffered.size() <= maxHandshakeBytes) return events;
            return std::unexpected(Failure::oversized);
        }
        if (end + 4 > maxHandshakeBytes) return std::unexpected(Failure::handshake);
        auto response = buffered.substr(0, end);
        if (!unicode::isValidUTF8(response) || !validateHandshake(response)) return std::unexpected(Failure::handshake);
        consume(end + 4);
        opened_ = true;
        events.push_back(Event::opened());
    }
    if (auto decoded = decodeFrames(events); !decoded) return std::unexpected(decoded.error());
    return events;
}

std::expected<void, CodexApprovalUnixWebSocket::Failure> CodexApprovalUnixWebSocket::decodeFrames(std::vector<Event>& events) {
    while (true) {
        const size_t available = bufferedBytes();
        if (available < 2) return {};
        const auto* b = reinterpret_cast<const unsigned char*>(bytes_.data() + head_);
        const bool fin = b[0] & 0x80;
        const unsigned opcode = b[0] & 0x0F;
        if (b[0] & 0x70) return std::unexpected(Failure::frame);
        if (b[1] & 0x80) return std::unexpected(Failure::frame);
        uint64_t length = b[1] & 0x7F;
        size_t header = 2;
        if (length == 127) {
            if (available < 10) return {};
            if (b[2] & 0x80) return std::unexpected(Failure::frame);
            length = 0;
            for (int i = 2; i < 10; ++i) length = (length << 8) | b[i];
            if (length <= 65535) return std::unexpected(Failure::frame);
            if (length > maxPayloadBytes) return std::unexpected(Failure::oversized);
            header = 10;
        } else if (length == 126) {
            if (available < 4) return {};
            length = (uint64_t(b[2]) << 8) | b[3];
            if (length <= 125) return std::unexpected(Failure::frame);
            header = 4;
        }
        if (opcode >= 8 && (!fin || length > 125)) return std::unexpected(Failure::frame);
        if (available < header + length) return {};
        std::string payload(bytes_.data() + head_ + header, static_cast<size_t>(length));
        consume(header + static_cast<size_t>(length));
        switch (opcode) {
        case 1:
            if (fragmented_) return std::unexpected(Failure::frame);
            if (fin) {
                if (!unicode::isValidUTF8(payload)) return std::unexpected(Failure::invalidText);
                events.push_back(Event::message(std::move(payload)));
            } else {
                fragmented_ = std::move(payload);
            }
            break;
        case 0:
            if (!fragmented_) return std::unexpected(Failure::frame);
            if (fragmented_->size() + payload.size() > maxPayloadBytes) return std::unexpected(Failure::oversized);
            fragmented_->append(payload);
            if (fin) {
                std::string whole = std::move(*fragmented_);
                fragmented_.reset();
                if (!unicode::isValidUTF8(whole)) return std::unexpected(Failure::invalidText);
                events.push_back(Event::message(std::move(whole)));
            }
            break;
        case 8:
            if (payload.size() == 1) return std::unexpected(Failure::frame);
            closed_ = true;
            bytes_.clear();
            head_ = 0;
            fragmented_.reset();
            events.push_back(Event::closed());
            return {};
        case 9:
            events.push_back(Event::ping(std::move(payload)));
            break;
        case 10:
            break;
        default:
            return std::unexpected(Failure::frame);
        }
    }
}

std::expected<std::string, CodexApprovalUnixWebSocket::Failure> CodexApprovalUnixWebSocket::frame(std::string_view payload,
                                                                                                  unsigned char opcode,
                                                                                                  const Mask& mask) {
    if (payload.size() > maxPayloadBytes || opcode > 0x0F) return std::unexpected(Failure::oversized);
    std::string out;
    out.reserve(payload.size() + 14);
    out.push_back(static_cast<char>(opcode | 0x80));
    const uint64_t length = payload.size();
    if (length <= 125) {
        out.push_back(static_cast<char>(0x80 | length));
    } else if (length <= 65535) {
        out.push_back(static_cast<char>(0xFE));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(length & 0xFF));
    } else {
        out.push_back(static_cast<char>(0xFF));
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    out.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    const size_t start = out.size();
    out.append(payload);
    for (size_t i = 0; i < payload.size(); ++i) out[start + i] = static_cast<char>(out[start + i] ^ mask[i % 4]);
    return out;
}

std::string CodexApprovalUnixWebSocket::randomKey() {
    std::array<unsigned char, 16> bytes{};
    secureRandomBytes(bytes);
    return base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

CodexApprovalUnixWebSocket::Mask CodexApprovalUnixWebSocket::randomMask() {
    Mask mask{};
    secureRandomBytes(mask);
    return mask;
}

}  // namespace vazadar
