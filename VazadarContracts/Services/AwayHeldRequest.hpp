#pragma once
// A request the Away engine holds for the phone: an approval or a question.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct AwayHeldApproval {
    bool allowSessionEligible = false;
    bool operator==(const AwayHeldApproval&) const = default;
};

struct AwayHeldQuestion {
    std::vector<QuestionSpec> questions;
    bool operator==(const AwayHeldQuestion&) const = default;
};

struct AwayHeldRequest {
    using Kind = std::variant<AwayHeldApproval, AwayHeldQuestion>;

    std::string requestID;
    std::string sessionUID;
    std::string sessionTitle;
    std::string agentID;
    std::string toolName;
    std::string commandSummary;
    std::string requestText;
    std::optional<std::string> inputDigest;
    Date receivedAt;
    Date baseDeadline;
    Kind kind;

    bool operator==(const AwayHeldRequest&) const = default;
};

}  // namespace vazadar
