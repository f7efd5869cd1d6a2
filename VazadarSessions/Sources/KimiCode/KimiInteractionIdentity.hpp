#pragma once
// Ties a pending approval or question on the keys back to its server, session, interaction,
// the content shown (digest) and the connection that read it (generation). Its text form is
// the request id "kimi:<owner>:<session>:<interaction>:<digest>:<generation>".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct KimiInteractionIdentity {
    std::string owner;
    int64_t generation = 1;
    std::string sessionID;
    std::string interactionID;
    std::string digest;

    bool operator==(const KimiInteractionIdentity&) const = default;

    std::string requestID() const;
    // Five pieces or more, the first "kimi"; generation 1 when the sixth is absent or not a
    // decimal integer; pieces after the sixth are ignored.
    static std::optional<KimiInteractionIdentity> parse(std::string_view requestID);
};

// lowercaseHex of the SHA-256 of the text's UTF-8 bytes.
std::string kimiDigestText(std::string_view text);
// "session_" and a UUID in its standard text form, either letter case.
bool isKimiServerSessionID(std::string_view id);

}  // namespace vazadar
