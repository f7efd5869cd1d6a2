#include "Vazadar/VazadarApp/Popover/RequestDetailModel.hpp"

#include <algorithm>
#include <set>

#include "VazadarContracts/Session/ApprovalRequestText.hpp"

namespace vazadar {

std::string RequestDetailModel::requestText() const {
    if (session.pendingApproval) return ApprovalRequestText::fromApproval(*session.pendingApproval).detailText();
    if (const auto& q = session.pendingQuestion) {
        if (q->requestText) return *q->requestText;
        std::string text;
        for (size_t i = 0; i < q->questions.size(); ++i) {
            const auto& spec = q->questions[i];
            if (i > 0) text += "\n\n";
            text += spec.text;
            for (const auto& option : spec.options) {
                text += '\n';
                text += option.label;
                if (!option.label.empty() && !option.description.empty()) text += " \u2014 ";
                text += option.description;
            }
        }
        return text;
    }
    if (session.requestText && !session.requestText->empty()) return *session.requestText;
    if (session.statusDetail) return *session.statusDetail;
    if (session.toolLabel) return *session.toolLabel;
    return std::string(unavailableText);
}

bool RequestDetailModel::shortenedBySource() const {
    if (const auto& a = session.pendingApproval) {
        if (a->shortenedBySource == true) return true;
        if (a->desktopTarget || a->appServerTarget) return false;
        return !a->requestText.has_value();
    }
    if (const auto& q = session.pendingQuestion) return q->shortenedBySource == true;
    return session.requestShortenedBySource == true || !session.requestText.has_value();
}

bool RequestDetailModel::answerableOnScreen(const std::optional<SessionSnapshot>& live, bool enabled, Date now) const {
    if (!enabled) return false;
    if (!session.canAnswerApproval() && session.host != localHost) return false;
    if (!live || live->uid() != session.uid() || live->activity != session.activity) return false;
    switch (session.activity) {
        case SessionActivity::waitingQuestion: {
            const auto& q = session.pendingQuestion;
            if (!q) return false;
            if (session.agent != AgentKind::claudeCode && !session.agent.isExternal()) return false;
            return q->isAnswerable() && q->isWithinAnswerWindow(now) && live->pendingQuestion == q;
        }
        case SessionActivity::waitingPermission: {
            const auto& a = session.pendingApproval;
            if (!a) return false;
            if (session.agent == AgentKind::codex) {
                if (!session.canAnswerApproval()) return false;
                if (!a->appServerTarget) {
                    const auto& d = a->desktopTarget;
                    if (!d || d->hostID != localHost || d->threadID != session.id || d->identity != a->requestID)
                        return false;
                }
                if (!a->supportsDecision(true) && !a->supportsDecision(false)) return false;
            }
            return a->isWithinAnswerWindow(now) && live->pendingApproval == a;
        }
        default: return false;
    }
}

bool RequestDetailModel::picksAreValid(const std::vector<std::vector<int64_t>>& picks,
                                       const PendingQuestionInfo& question) {
    if (picks.size() != question.questions.size()) return false;
    for (size_t i = 0; i < picks.size(); ++i) {
        const auto& list = picks[i];
        const auto& spec = question.questions[i];
        if (list.empty()) return false;
        if (std::set<int64_t>(list.begin(), list.end()).size() != list.size()) return false;
        if (list.size() > 1 && !spec.multiSelect) return false;
        const auto count = static_cast<int64_t>(spec.options.size());
        if (std::any_of(list.begin(), list.end(), [count](int64_t v) { return v < 0 || v >= count; })) return false;
    }
    return true;
}

}  // namespace vazadar
