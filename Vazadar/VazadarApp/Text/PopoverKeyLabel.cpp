#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "Vazadar/VazadarApp/Text/PopoverText.hpp"
#include "Vazadar/VazadarApp/Text/SessionActivityWords.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/ApprovalRequestText.hpp"
#include "VazadarContracts/Session/SubagentSessionSnapshot.hpp"

namespace vazadar {

namespace {

std::string feedbackWord(ApprovalFeedback feedback) {
    switch (feedback) {
        case ApprovalFeedback::sent: return "Sent";
        case ApprovalFeedback::allowed: return "Allowed";
        case ApprovalFeedback::denied: return "Denied";
    }
    return "Sent";
}

void applySend(PopoverKeyLabel& label, const QuestionSendState& state) {
    const std::string& b = state.bottomLine;
    label.tapEnabled = state.mode != QuestionSendMode::hidden;
    switch (state.mode) {
        case QuestionSendMode::send: label.title = "Send"; label.detail = b; break;
        case QuestionSendMode::next: label.title = "Next"; label.detail = b; break;
        case QuestionSendMode::sent: label.title = "Sent"; label.detail = b; break;
        case QuestionSendMode::answered: label.title = "Answered"; label.detail = b; break;
        case QuestionSendMode::closed: label.title = "Closed"; label.detail = b; break;
        case QuestionSendMode::notSent: label.title = "Notsent"; label.detail = b; break;
        case QuestionSendMode::answerOnMac: label.title = "Answer on computer"; label.detail = "tap"; break;
        case QuestionSendMode::hidden: label.title = b.empty() ? "Question" : b; break;
    }
}

void applyFocus(PopoverKeyLabel& label, const SessionSnapshot& s, const FocusPart& part) {
    label.session = s;
    std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, FocusPart::Text>) {
                label.title = fmt::format("Text {}", p.tile + 1);
                if (s.pendingApproval)
                    label.detail = ApprovalRequestText::fromApproval(*s.pendingApproval).displayText();
                else
                    label.detail = s.messageText.value_or("");
            } else if constexpr (std::is_same_v<P, FocusPart::ApproveDeny>) {
                label.title = p.state.feedback ? feedbackWord(*p.state.feedback) : "Deny";
            } else if constexpr (std::is_same_v<P, FocusPart::ApproveAllow>) {
                label.title = p.state.feedback ? feedbackWord(*p.state.feedback) : "Allow";
                label.detail = "Hold on keypad";
            } else if constexpr (std::is_same_v<P, FocusPart::Subagent>) {
                label.title = p.subagent.name;
                label.detail = PopoverKeyLabel::activityTitle(p.subagent.activity);
                label.session = sessionSnapshot(p.subagent, s);
            } else if constexpr (std::is_same_v<P, FocusPart::SubagentsSummaryCase>) {
                label.title = "Back to session";
                label.detail = fmt::format("{} of {} helpers", p.summary.shown, p.summary.total);
            } else if constexpr (std::is_same_v<P, FocusPart::QuestionOption>) {
                label.title = fmt::format("{}{}. {}", p.tile.picked ? "\u2713 " : "", p.tile.number, p.tile.label);
                label.detail = p.tile.detail;
                label.tapEnabled = !p.tile.readOnly;
            } else if constexpr (std::is_same_v<P, FocusPart::QuestionText>) {
                label.title = p.strip.header;
                label.detail = p.strip.text;
            } else if constexpr (std::is_same_v<P, FocusPart::QuestionOther>) {
                label.title = "Other";
                label.tapEnabled = !p.readOnly;
            } else if constexpr (std::is_same_v<P, FocusPart::QuestionSend>) {
                applySend(label, p.state);
            } else if constexpr (std::is_same_v<P, FocusPart::Orb>) {
                label.title = PopoverKeyLabel::activityTitle(s.activity);
            } else if constexpr (std::is_same_v<P, FocusPart::Title>) {
                label.title = s.title;
                label.detail = s.model.value_or("");
            } else if constexpr (std::is_same_v<P, FocusPart::Status>) {
                label.title = PopoverKeyLabel::activityTitle(s.activity);
                label.detail = s.statusDetail ? *s.statusDetail : s.toolLabel.value_or("");
            } else if constexpr (std::is_same_v<P, FocusPart::Agents>) {
                label.title = "Helpers";
                label.detail = fmt::format("{} helpers", s.subagents.size());
            }
        },
        part.value);
}

int64_t countOf(const HubSummary& hub, SessionActivity activity) {
    auto it = hub.counts.find(activity);
    return it == hub.counts.end() ? 0 : it->second;
}

std::string joinNonEmpty(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += '\n';
        out += part;
    }
    return out;
}

}  // namespace

std::string_view PopoverKeyLabel::activityTitle(SessionActivity activity) { return SessionActivityWords::title(activity); }

PopoverKeyLabel PopoverKeyLabel::make(const KeyContent& content, bool hasEmptyKeyAction) {
    PopoverKeyLabel label;
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, KeyContent::Session>) {
                label.title = c.session.title;
                label.detail = activityTitle(c.session.activity);
                label.session = c.session;
            } else if constexpr (std::is_same_v<C, KeyContent::Hub>) {
                label.title = "Hub";
                label.hub = c.summary;
            } else if constexpr (std::is_same_v<C, KeyContent::Topic>) {
                label.title = c.key.title();
                auto lines = c.key.countLines();
                label.detail = lines[0] + "\n" + lines[1];
                label.topicAccessibility = c.key.accessibilityLabel();
            } else if constexpr (std::is_same_v<C, KeyContent::NoticeCase>) {
                label.title = c.notice.title;
                label.detail = c.notice.detail.value_or("");
            } else if constexpr (std::is_same_v<C, KeyContent::Empty>) {
                label.title = "Empty";
                if (hasEmptyKeyAction) label.detail = "Opens the link set for empty keys";
            } else if constexpr (std::is_same_v<C, KeyContent::Focus>) {
                applyFocus(label, c.session, c.part);
            }
        },
        content.value);
    return label;
}

std::string PopoverKeyLabel::accessibilityText() const {
    if (topicAccessibility) return *topicAccessibility;
    if (!hub) {
        if (!session) return joinNonEmpty({title, detail});
        const std::string last = PopoverText::lastNonEmptyLine(session->messageText.value_or(""));
        return joinNonEmpty({title, detail, last});
    }
    const int64_t working = countOf(*hub, SessionActivity::thinking) + countOf(*hub, SessionActivity::tool) +
                            countOf(*hub, SessionActivity::streaming) + countOf(*hub, SessionActivity::compacting);
    std::string text = fmt::format("Hub\n{} waiting \u00B7 {} working \u00B7 {} done\n", hub->waitingCount(), working,
                                   countOf(*hub, SessionActivity::done));
    std::vector<std::pair<std::string, int64_t>> agents;
    for (const auto& [kind, count] : hub->agentCounts) agents.emplace_back(kind.rawValue, count);
    std::sort(agents.begin(), agents.end());
    for (size_t i = 0; i < agents.size(); ++i) {
        if (i > 0) text += '\n';
        text += fmt::format("{}: {}", AgentDescriptor::lookup(AgentKind(agents[i].first)).displayName, agents[i].second);
    }
    return text;
}

}  // namespace vazadar
