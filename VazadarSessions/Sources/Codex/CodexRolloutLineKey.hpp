#pragma once
// The cheap look at a rollout line's first bytes: its kind key ("event_msg/token_count") and
// timestamp, so that lines of kinds nobody tracks skip JSON decoding.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"

namespace vazadar {

struct CodexRolloutLineKey {
    std::string key;
    std::optional<Date> timestamp;
    bool operator==(const CodexRolloutLineKey&) const = default;
};

inline constexpr size_t codexRolloutPrescanBytes = 320;

// Looks only at the first 320 bytes; nothing when no type marker is found there.
std::optional<CodexRolloutLineKey> codexRolloutLineKey(std::string_view line);

// The nine kinds whose lines carry nothing tracked.
const std::unordered_set<std::string>& codexRolloutActivityOnlyKinds();

// One rollout line to a record: activity-only kinds from the pre-scan alone, every other line
// decoded in full; nothing for invalid JSON or a top level that is not an object.
std::optional<CodexRolloutRecord> decodeCodexRolloutLine(std::string_view line);

}  // namespace vazadar
