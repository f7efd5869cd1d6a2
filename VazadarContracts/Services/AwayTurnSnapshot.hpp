#pragma once
// One session as the Away idle-turn tracker sees it.
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct AwayTurnSnapshot {
    std::string sessionUID;
    std::string agentID;
    std::string host;
    std::string title;
    std::string activityRaw;
    bool isIdleEligible = false;
    bool isBusyOrWaiting = false;
    std::optional<std::string> messageID;
    Date lastEventAt;

    bool operator==(const AwayTurnSnapshot&) const = default;
};

}  // namespace vazadar
