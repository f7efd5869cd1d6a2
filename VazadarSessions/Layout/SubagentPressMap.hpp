#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/Layout/KeyPressMap.hpp"

namespace vazadar {

// One key press map per parent session, over its subagents.
struct SubagentPressMap {
    std::map<std::string, KeyPressMap> parents;

    SubagentPressMap() = default;

    void update(std::span<const SessionSnapshot> sessions, Date at);
    std::optional<SubagentSnapshot> subagentID(int64_t key, int64_t page, const SessionSnapshot& parent, Date at) const;
};

}  // namespace vazadar
