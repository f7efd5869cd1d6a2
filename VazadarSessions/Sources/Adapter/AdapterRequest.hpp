#pragma once
// A session's one pending UI request: an approval or a question the user answers on the keypad.
#include <string>
#include <variant>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct AdapterRequest {
    struct Approval {
        std::string tool;
        std::string summary;
        bool operator==(const Approval&) const = default;
    };
    struct Question {
        std::vector<QuestionSpec> questions;  // 1 to 4, each with 2 to 4 options
        bool operator==(const Question&) const = default;
    };
    using Content = std::variant<Approval, Question>;

    static constexpr double approvalLifetime = 120;
    static constexpr double questionLifetime = 600;

    std::string id;  // the adapter's own id
    Content content;
    std::string correlationID;  // the request id the keypad sees
    Date requestedAt{};
    bool decided = false;

    bool isApproval() const { return std::holds_alternative<Approval>(content); }
    // requestedAt + 120 s for an approval, + 600 s for a question.
    Date deadline() const { return requestedAt.addingTimeInterval(isApproval() ? approvalLifetime : questionLifetime); }

    bool operator==(const AdapterRequest&) const = default;
};

}  // namespace vazadar
