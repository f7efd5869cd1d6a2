#pragma once
// One tool call still running in a ZCode turn.
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"

namespace vazadar {

struct ZCodeRunningTool {
    std::string callID{};
    std::string name{};
    // "requested" while the call waits for the user's permission.
    std::optional<std::string> approval{};
    std::optional<Date> startedAt{};
    std::string label{};
    std::optional<std::string> question{};
    std::vector<QuestionSpec> questions{};

    bool operator==(const ZCodeRunningTool&) const = default;
};

}  // namespace vazadar
