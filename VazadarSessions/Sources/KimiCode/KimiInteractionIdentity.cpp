#include "VazadarSessions/Sources/KimiCode/KimiInteractionIdentity.hpp"

#include <charconv>
#include <vector>

#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar {

std::string KimiInteractionIdentity::requestID() const {
    return "kimi:" + owner + ":" + sessionID + ":" + interactionID + ":" + digest + ":" + std::to_string(generation);
}

std::optional<KimiInteractionIdentity> KimiInteractionIdentity::parse(std::string_view requestID) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t colon = requestID.find(':', start);
        pieces.push_back(requestID.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (pieces.size() < 5 || pieces[0] != "kimi") return std::nullopt;
    KimiInteractionIdentity identity;
    identity.owner = std::string(pieces[1]);
    identity.sessionID = std::string(pieces[2]);
    identity.interactionID = std::string(pieces[3]);
    identity.digest = std::string(pieces[4]);
    if (pieces.size() >= 6) {
        std::string_view text = pieces[5];
        if (text.starts_with('+')) text.remove_prefix(1);
        int64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) identity.generation = value;
    }
    return identity;
}

std::string kimiDigestText(std::string_view text) { return sha256Hex(text); }

bool isKimiServerSessionID(std::string_view id) {
    constexpr std::string_view prefix = "session_";
    if (!id.starts_with(prefix) || id.size() != prefix.size() + 36) return false;
    std::string_view uuid = id.substr(prefix.size());
    for (size_t i = 0; i < uuid.size(); ++i) {
        char c = uuid[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace vazadar
