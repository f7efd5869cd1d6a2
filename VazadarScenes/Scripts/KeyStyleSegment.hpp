#pragma once
// Timed segments of a session that cycles through activities, and the rule that turns rows of
// segments into the sessions at a scene time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct KeyStyleSegment {
    double start = 0;  // offset within the cycle, seconds
    SessionActivity activity = SessionActivity::idle;
    std::optional<std::string> tool{};
    std::optional<std::string> detail{};
    std::optional<std::string> message{};

    bool operator==(const KeyStyleSegment&) const = default;
};

// One session's script: segments in increasing start order, never empty.
struct KeyStyleRow {
    AgentKind agent{};
    std::string title{};
    std::vector<KeyStyleSegment> segments{};

    bool operator==(const KeyStyleRow&) const = default;
};

// Session ids: the prefix followed by the row number plus firstNumber ("ks1"..., "sc0"...).
struct KeyStyleIDs {
    std::string prefix{};
    int64_t firstNumber = 0;
};

// Each row's session at scene time t of a cycle of `cycle` seconds: the last segment begun by
// the position in the cycle (the first segment before any has begun), since the instant it
// began in the current cycle. A row without segments has no session.
std::vector<SessionSnapshot> keyStyleSessions(const std::vector<KeyStyleRow>& rows, double cycle, double t,
                                              const KeyStyleIDs& ids);

}  // namespace vazadar
