#pragma once
// How far the allow and send holds have come at a time, as the tick plans with them.
#include <optional>
#include <utility>

#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"

namespace vazadar {

struct FrameLoopHoldProgress {
    static constexpr double holdSeconds = 0.6;

    // The scene's state when set; otherwise the unexpired feedback with the clamped allow
    // hold progress; none with neither a hold nor a feedback.
    static std::optional<ApprovalKeyState> approvalKeyState(
        double t, const std::optional<ApprovalKeyState>& scene,
        const std::optional<std::pair<ApprovalFeedback, double>>& feedbackUntil, std::optional<double> allowHoldStart);

    // The scene's view, else the view, with its send hold set (unclamped) while it carries no
    // feedback and a send hold runs, else 0.
    static std::optional<QuestionViewState> questionView(double t, const std::optional<QuestionViewState>& scene,
                                                         const std::optional<QuestionViewState>& view,
                                                         std::optional<double> sendHoldStart);

    // Both present, equal uid, info, index and shown time, neither with a feedback.
    static bool sameQuestion(const std::optional<QuestionViewState>& a, const std::optional<QuestionViewState>& b);
};

}  // namespace vazadar
