#pragma once
// The tracker's copy of the hook server's held requests. The server's store is the truth;
// the tracker keeps, per session, the latest held permission request and the latest held
// question, fed by the server's held and released events. Once every event the server sent
// has been applied, the copy equals the server's held requests minus those the tracker has
// let go of and whose release the server has not reported yet (Codex requests among them:
// the tracker lets them go as they arrive).
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "VazadarSessions/HookServer/HeldApproval.hpp"

namespace vazadar {

// What differs between the server's held requests (`serverHeld`, any order) and the tracker's
// maps keyed by session uid; nothing when they agree.
std::optional<std::string> heldRequestMirrorDivergence(const std::vector<HeldApproval>& serverHeld,
                                                       const std::unordered_set<std::string>& releasing,
                                                       const std::map<std::string, HeldApproval>& approvals,
                                                       const std::map<std::string, HeldApproval>& questionHolds);

}  // namespace vazadar
