#pragma once
// The header band of the split focus view: the session, its state and a waiting count.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct SplitHeaderContent {
    std::string title;
    std::string provider;  // first half of the second line
    std::string state;     // second half, joined by " · "; an empty half drops with its separator
    std::string timer;     // empty hides it
    std::optional<AgentKind> agent;
    SessionActivity activity = SessionActivity::empty;
    std::string uid;      // seeds the character's animation phase when not empty
    int64_t waiting = 0;  // 1 or more shows the waiting pill

    bool operator==(const SplitHeaderContent&) const = default;
};

inline void hashInto(Hasher& h, const SplitHeaderContent& c) {
    h.combineAll(c.title, c.provider, c.state, c.timer, c.agent, toString(c.activity), c.uid, c.waiting);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SplitHeaderContent);
