#include "Vazadar/VazadarApp/FrameLoop/FrameLoopHoldProgress.hpp"

namespace vazadar {

std::optional<ApprovalKeyState> FrameLoopHoldProgress::approvalKeyState(
    double t, const std::optional<ApprovalKeyState>& scene,
    const std::optional<std::pair<ApprovalFeedback, double>>& feedbackUntil, std::optional<double> allowHoldStart) {
    if (scene) return scene;
    std::optional<ApprovalFeedback> feedback;
    if (feedbackUntil && !(t > feedbackUntil->second)) feedback = feedbackUntil->first;
    if (!allowHoldStart) {
        if (!feedback) return std::nullopt;
        return ApprovalKeyState(0, feedback);
    }
    // The state's constructor clamps into 0...1 and reads NaN as 0.
    return ApprovalKeyState((t - *allowHoldStart) / holdSeconds, feedback);
}

std::optional<QuestionViewState> FrameLoopHoldProgress::questionView(double t,
                                                                     const std::optional<QuestionViewState>& scene,
                                                                     const std::optional<QuestionViewState>& view,
                                                                     std::optional<double> sendHoldStart) {
    std::optional<QuestionViewState> shown = scene ? scene : view;
    if (!shown) return std::nullopt;
    shown->sendHold = (!shown->feedback && sendHoldStart) ? (t - *sendHoldStart) / holdSeconds : 0;
    return shown;
}

bool FrameLoopHoldProgress::sameQuestion(const std::optional<QuestionViewState>& a,
                                         const std::optional<QuestionViewState>& b) {
    return a && b && a->uid == b->uid && a->info == b->info && a->index == b->index && a->shownAt == b->shownAt &&
           !a->feedback && !b->feedback;
}

}  // namespace vazadar
