#pragma once
#include <optional>
#include <string_view>

namespace vazadar {

// The result of delivering an allow or deny decision to a waiting permission request.
enum class ApprovalDecisionOutcome { delivered, sent, unknownRequest, expired, disabled };

// The result of delivering answers to a waiting question.
enum class QuestionAnswerOutcome { delivered, sent, unknownRequest, disabled, expired, stale, invalid };

// How a question shown on this computer was let go.
enum class QuestionRelease { answeredOnScreen, closed };

std::string_view toString(ApprovalDecisionOutcome outcome);
std::string_view toString(QuestionAnswerOutcome outcome);
std::string_view toString(QuestionRelease release);

}  // namespace vazadar
