#pragma once
// One child session (subagent) of a ZCode task, as ZCode's database tells it.
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeRunningTool.hpp"

namespace vazadar {

struct ZCodeChildFacts {
    std::string id{};
    std::optional<std::string> title{};
    std::optional<Date> updatedAt{};
    std::optional<std::string> turnID{};
    std::optional<Date> turnStartedAt{};
    // Absent while the turn runs or when it has no usage row.
    std::optional<std::string> turnStatus{};
    std::optional<Date> turnEndedAt{};
    std::optional<std::string> errorDetail{};
    std::optional<std::string> agent{};
    std::optional<std::string> text{};
    std::optional<Date> textEndedAt{};
    std::vector<ZCodeRunningTool> tools{};

    bool turnIsOpen() const { return turnID.has_value() && !turnStatus.has_value(); }

    bool operator==(const ZCodeChildFacts&) const = default;
};

}  // namespace vazadar
