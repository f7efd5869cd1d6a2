#pragma once
// An enabled agent whose hook integration asks the user to look at it.
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct AgentNotice {
    AgentKind agent;
    std::string message;

    bool operator==(const AgentNotice&) const = default;
};

inline void hashInto(Hasher& h, const AgentNotice& v) { h.combineAll(v.agent, v.message); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AgentNotice);
