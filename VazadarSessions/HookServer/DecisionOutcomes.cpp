#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"

namespace vazadar {

std::string_view toString(ApprovalDecisionOutcome outcome) {
    switch (outcome) {
    case ApprovalDecisionOutcome::delivered: return "delivered";
    case ApprovalDecisionOutcome::sent: return "sent";
    case ApprovalDecisionOutcome::unknownRequest: return "unknownRequest";
    case ApprovalDecisionOutcome::expired: return "expired";
    case ApprovalDecisionOutcome::disabled: return "disabled";
    }
    return "";
}

std::string_view toString(QuestionAnswerOutcome outcome) {
    switch (outcome) {
    case QuestionAnswerOutcome::delivered: return "delivered";
    case QuestionAnswerOutcome::sent: return "sent";
    case QuestionAnswerOutcome::unknownRequest: return "unknownRequest";
    case QuestionAnswerOutcome::disabled: return "disabled";
    case QuestionAnswerOutcome::expired: return "expired";
    case QuestionAnswerOutcome::stale: return "stale";
    case QuestionAnswerOutcome::invalid: return "invalid";
    }
    return "";
}

std::string_view toString(QuestionRelease release) {
    return release == QuestionRelease::answeredOnScreen ? "answeredOnScreen" : "closed";
}

}  // namespace vazadar
