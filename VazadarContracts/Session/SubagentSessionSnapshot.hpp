#pragma once
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"

namespace vazadar {

// The session a subagent is shown as on its own key, on focus keys and in the subagent
// press maps: the parent's agent and host, the subagent's name, state and times. A thinking
// subagent without a status detail shows its detail there instead.
SessionSnapshot sessionSnapshot(const SubagentSnapshot& subagent, const SessionSnapshot& parent);

}  // namespace vazadar
