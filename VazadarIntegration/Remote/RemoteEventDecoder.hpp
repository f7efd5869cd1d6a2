#pragma once
// Turns one line read from a remote host into a hook event: spool records of the hook scripts
// and the reader program's rollout envelopes, each only in its bounded, expected shape.
#include <optional>
#include <string_view>

#include "VazadarContracts/Session/HookEvent.hpp"

namespace vazadar {

class RemoteEventDecoder {
public:
    RemoteEventDecoder() = delete;

    static constexpr size_t maxLineBytes = 2 * 1024 * 1024;
    static constexpr size_t maxRolloutLineBytes = 16 * 1024;

    // The event of the line with `host` as its host; nothing when the line is refused.
    static std::optional<HookEvent> decode(std::string_view line, const std::string& host, Date receivedAt);
    // Whether a "VazadarRollout" payload has exactly the reader program's shape.
    static bool validRolloutPayload(const JSONValue& payload, std::string_view sessionID);
    // Absent (and not required), or a string of at most `maxBytes` bytes (non-empty when required).
    static bool optionalStringFits(const JSONValue& object, std::string_view key, size_t maxBytes, bool required = false);
    // RFC 3339 date-time: full date, "T", time with optional fraction, "Z" or an offset.
    static bool isInternetDateTime(std::string_view text);
};

// The free form of `RemoteEventDecoder::decode`.
inline std::optional<HookEvent> decodeRemoteEvent(std::string_view line, const std::string& host, Date receivedAt) {
    return RemoteEventDecoder::decode(line, host, receivedAt);
}

}  // namespace vazadar
