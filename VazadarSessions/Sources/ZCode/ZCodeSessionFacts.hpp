#pragma once
// What ZCode's command-line database says about one task's session (its id is the task id).
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeChildFacts.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeRunningTool.hpp"

namespace vazadar {

struct ZCodeSessionFacts {
    std::string taskType = "interactive";
    std::optional<std::string> directory{};
    std::optional<std::string> title{};
    std::optional<Date> updatedAt{};
    std::optional<Date> compactingSince{};
    bool archived = false;
    std::optional<std::string> turnID{};
    std::optional<Date> turnStartedAt{};
    std::optional<std::string> turnStatus{};
    std::optional<Date> turnEndedAt{};
    std::optional<std::string> errorDetail{};
    std::vector<ZCodeRunningTool> tools{};
    std::optional<std::string> model{};
    std::optional<std::string> text{};
    std::optional<std::string> textID{};
    std::optional<Date> textEndedAt{};
    std::vector<Date> openChildTurns{};
    std::vector<ZCodeChildFacts> children{};

    bool turnIsOpen() const { return turnID.has_value() && !turnStatus.has_value(); }

    bool operator==(const ZCodeSessionFacts&) const = default;
};

}  // namespace vazadar
