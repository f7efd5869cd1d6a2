#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

#include <algorithm>
#include <limits>

#include "VazadarSessions/Layout/QuestionPicker.hpp"
#include "VazadarSessions/Layout/SessionOrderings.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

int64_t subagentPageCount(const SessionSnapshot& session) {
    if (session.subagents.empty()) return 1;
    int64_t largest = std::numeric_limits<int64_t>::min();
    for (const auto& sub : session.subagents) largest = std::max(largest, sub.slot);
    return std::max<int64_t>(largest, 0) / PadLayoutPlanner::contentKeysPerPage + 1;
}

namespace PadLayoutPlanner {

namespace {

constexpr int64_t kHubKey = 8;

struct Inputs {
    const std::vector<SessionSnapshot>& sorted;
    int64_t page;  // clamped
    int64_t pageCount;
    const std::string& modeLabel;
    const std::optional<ApprovalKeyState>& approval;
    const std::optional<QuestionViewState>& question;
    const std::optional<AgentSet>& agents;
    const std::optional<TopicPresentation>& topics;
    const CanDecide& canDecide;
};

// Whether slot lies on the page; the key it shows at.
std::optional<size_t> keyOnPage(int64_t slot, int64_t page) {
    if (slot < 0 || slot / contentKeysPerPage != page) return std::nullopt;
    return static_cast<size_t>(slot % contentKeysPerPage);
}

std::optional<int64_t> slotOf(int64_t key, int64_t page) {
    int64_t base = 0;
    int64_t slot = 0;
    if (__builtin_mul_overflow(page, contentKeysPerPage, &base) || __builtin_add_overflow(base, key, &slot)) return std::nullopt;
    return slot;
}

PadLayout pickerLayout(const Inputs& in) {
    const TopicPresentation& topics = *in.topics;
    std::vector<KeyContent> keys(9, KeyContent::empty());
    const size_t shown = std::min<size_t>(topics.entries.size(), contentKeysPerPage);
    for (size_t i = 0; i < shown; ++i) {
        const TopicSnapshot& entry = topics.entries[i];
        keys[i] = KeyContent::topic(
            TopicKey{entry, entry.definition.id == topics.active.definition.id, topics.pickerEpoch});
    }
    const HubSummary hub = hubSummary(in.sorted, in.page, in.modeLabel, in.topics);
    keys[kHubKey] = KeyContent::notice(Notice{TopicCopy::localized("topics.back"),
                                              TopicCopy::localized("topics.waiting", hub.waitingCount()),
                                              Notice::Tone::neutral});
    return PadLayout(std::move(keys), PadMode::grid());
}

PadLayout gridLayout(const Inputs& in) {
    if (in.topics && in.topics->pickerOpen) return pickerLayout(in);
    std::vector<KeyContent> keys(9, KeyContent::empty());
    std::array<bool, contentKeysPerPage> used{};
    for (const SessionSnapshot& s : in.sorted) {
        if (in.topics) {
            const TopicPlacement& placement = in.topics->active.placement;
            const std::string uid = s.uid();
            auto it = placement.slots.find(uid);
            if (it == placement.slots.end()) continue;
            auto key = keyOnPage(it->second, in.page);
            if (!key || used[*key]) continue;
            used[*key] = true;
            SessionSnapshot shown = s;
            shown.isPinned = placement.pinnedUIDs.contains(uid);
            shown.topicPinContext =
                TopicPinContext{in.topics->active.definition.id, it->second, in.topics->navigationRevision};
            keys[*key] = KeyContent::session(std::move(shown));
        } else {
            auto key = keyOnPage(s.slot, in.page);
            if (!key || used[*key]) continue;
            used[*key] = true;
            keys[*key] = KeyContent::session(s);
        }
    }
    keys[kHubKey] = KeyContent::hub(hubSummary(in.sorted, in.page, in.modeLabel, in.topics));
    return PadLayout(std::move(keys), PadMode::grid());
}

const SessionSnapshot* findUID(const std::vector<SessionSnapshot>& sessions, const std::string& uid) {
    for (const auto& s : sessions)
        if (s.uid() == uid) return &s;
    return nullptr;
}

std::vector<KeyContent> focusKeys(const SessionSnapshot& session) {
    std::vector<KeyContent> keys;
    keys.reserve(9);
    for (const FocusPart& part : focusParts()) keys.push_back(KeyContent::focus(session, part));
    return keys;
}

bool approvalKeysApply(const SessionSnapshot& session, const Inputs& in) {
    const auto& pending = session.pendingApproval;
    const std::optional<ApprovalFeedback> feedback = in.approval ? in.approval->feedback : std::nullopt;
    bool decidable = session.canAnswerApproval();
    if (decidable && pending && pending->appServerTarget) decidable = in.canDecide && in.canDecide(*pending);
    if (!feedback) {
        if (!decidable) return false;
    } else if (session.host == localHost) {
        if (pending && pending->appServerTarget && !decidable) return false;
    } else if (!decidable) {
        return false;
    }
    if (in.agents && !in.agents->contains(session.agent)) return false;
    if (!pending && !feedback) return false;
    return true;
}

PadLayout focusLayout(const SessionSnapshot& session, const PadMode& mode, const Inputs& in) {
    if (auto questionKeys = QuestionPicker::keys(session, in.question)) return PadLayout(std::move(*questionKeys), mode);
    std::vector<KeyContent> keys = focusKeys(session);
    if (approvalKeysApply(session, in)) {
        const ApprovalKeyState state = in.approval.value_or(ApprovalKeyState::idle());
        const bool feedback = state.feedback.has_value();
        const auto& pending = session.pendingApproval;
        if (feedback || (pending && pending->supportsDecision(false)))
            keys[6] = KeyContent::focus(session, FocusPart::approveDeny(state));
        if (feedback || (pending && pending->supportsDecision(true)))
            keys[8] = KeyContent::focus(session, FocusPart::approveAllow(state));
        keys[7] = KeyContent::focus(session, FocusPart::orb());
    }
    return PadLayout(std::move(keys), mode);
}

PadLayout layoutFor(const PadMode& mode, const Inputs& in);

PadLayout subagentFocusLayout(const PadMode::SubagentFocus& sf, const PadMode& mode, const Inputs& in) {
    if (const SessionSnapshot* parent = findUID(in.sorted, sf.parentUID)) {
        for (const SubagentSnapshot& sub : parent->subagents) {
            if (sub.uid() != sf.subagentUID) continue;
            if (sub.activity != SessionActivity::done && !sub.doneAt) {
                return PadLayout(focusKeys(sessionSnapshot(sub, *parent)), mode);
            }
            break;
        }
    }
    const PadMode fallback = openMode(sf.parentUID, sf.page, in.sorted);
    const std::optional<ApprovalKeyState> noApproval;
    const std::optional<QuestionViewState> noQuestion;
    const Inputs again{in.sorted, in.page, in.pageCount, in.modeLabel, noApproval, noQuestion,
                       in.agents,  in.topics, in.canDecide};
    return layoutFor(fallback, again);
}

PadLayout layoutFor(const PadMode& mode, const Inputs& in) {
    if (const auto* focus = mode.as<PadMode::Focus>()) {
        if (const SessionSnapshot* s = findUID(in.sorted, focus->uid)) return focusLayout(*s, mode, in);
        return gridLayout(in);
    }
    if (const auto* subs = mode.as<PadMode::Subagents>()) {
        const SessionSnapshot* s = findUID(in.sorted, subs->parentUID);
        if (!s || s->subagents.empty()) return gridLayout(in);
        return subagentLayout(*s, subs->page);
    }
    if (const auto* sf = mode.as<PadMode::SubagentFocus>()) return subagentFocusLayout(*sf, mode, in);
    return gridLayout(in);
}

}  // namespace

const std::array<FocusPart, 9>& focusParts() {
    static const std::array<FocusPart, 9> parts{FocusPart::title(),   FocusPart::agents(),  FocusPart::status(),
                                                FocusPart::text(0),   FocusPart::text(1),   FocusPart::text(2),
                                                FocusPart::text(3),   FocusPart::text(4),   FocusPart::text(5)};
    return parts;
}

int64_t gridPageCount(std::span<const SessionSnapshot> sessions) {
    if (sessions.empty()) return 1;
    int64_t largest = std::numeric_limits<int64_t>::min();
    for (const auto& s : sessions) largest = std::max(largest, s.slot);
    return std::max<int64_t>(largest, 0) / contentKeysPerPage + 1;
}

PadPlan plan(std::span<const SessionSnapshot> sessions, int64_t requestedPage, const PadMode& mode,
             const std::string& modeLabel, const std::optional<ApprovalKeyState>& approval,
             const std::optional<QuestionViewState>& question, const std::optional<AgentSet>& keypadAnswerAgents,
             const std::optional<TopicPresentation>& topics, const CanDecide& canDecide) {
    std::vector<SessionSnapshot> sorted;
    sorted.reserve(sessions.size());
    if (std::is_sorted(sessions.begin(), sessions.end(), slotOrder)) {
        sorted.assign(sessions.begin(), sessions.end());
    } else {
        for (size_t i : slotOrderIndexes(sessions)) sorted.push_back(sessions[i]);
    }
    const int64_t pageCount = topics ? topics->active.placement.pageCount() : gridPageCount(sorted);
    const int64_t page = std::clamp<int64_t>(requestedPage, 0, std::max<int64_t>(pageCount, 1) - 1);
    const Inputs in{sorted, page, pageCount, modeLabel, approval, question, keypadAnswerAgents, topics, canDecide};
    return PadPlan(layoutFor(mode, in), topics, page, pageCount);
}

std::vector<PadPlan> planEveryGridPage(std::span<const SessionSnapshot> sessions, const std::string& modeLabel) {
    std::vector<PadPlan> plans;
    const int64_t count = gridPageCount(sessions);
    for (int64_t p = 0; p < count; ++p) plans.push_back(plan(sessions, p, PadMode::grid(), modeLabel));
    return plans;
}

HubSummary hubSummary(std::span<const SessionSnapshot> sessions, int64_t page, const std::string& modeLabel,
                      const std::optional<TopicPresentation>& topics) {
    HubSummary summary = HubSummary::build(sessions, page, modeLabel);
    if (!topics) return summary;
    const TopicPlacement& placement = topics->active.placement;
    const int64_t pageCount = placement.pageCount();
    summary.page = std::clamp<int64_t>(page, 0, std::max<int64_t>(pageCount, 1) - 1);
    summary.pageCount = pageCount;

    struct OnPage {
        int64_t slot;
        const SessionSnapshot* session;
    };
    std::vector<OnPage> onPage;
    for (const auto& s : sessions) {
        auto it = placement.slots.find(s.uid());
        if (it == placement.slots.end() || it->second / contentKeysPerPage != summary.page) continue;
        onPage.push_back({it->second, &s});
    }
    std::stable_sort(onPage.begin(), onPage.end(), [](const OnPage& a, const OnPage& b) { return a.slot < b.slot; });
    summary.pageActivities.clear();
    summary.pageAgents.clear();
    summary.firstWaitingName.reset();
    for (const auto& entry : onPage) {
        summary.pageActivities.push_back(entry.session->activity);
        summary.pageAgents.push_back(entry.session->agent);
        if (!summary.firstWaitingName && isWaiting(entry.session->activity)) summary.firstWaitingName = entry.session->title;
    }
    summary.globalTarget = topics->globalTarget;
    summary.activeTopicID = topics->active.definition.id;
    summary.activeTopicName = topics->active.definition.name;
    summary.activeTopicEmpty = topics->active.memberUIDs.empty();
    summary.navigationUIDs = uidsInSlotOrder(placement);
    return summary;
}

PadMode openMode(const std::string& uid, int64_t page, std::span<const SessionSnapshot> sessions) {
    for (const auto& s : sessions) {
        if (s.uid() != uid) continue;
        if (s.subagents.empty()) return PadMode::focus(uid);
        return PadMode::subagents(uid, std::clamp<int64_t>(page, 0, vazadar::subagentPageCount(s) - 1));
    }
    return PadMode::grid();
}

PadLayout subagentLayout(const SessionSnapshot& session, int64_t requestedPage) {
    const int64_t count = vazadar::subagentPageCount(session);
    const int64_t p = std::clamp<int64_t>(requestedPage, 0, count - 1);
    std::vector<KeyContent> keys(9, KeyContent::empty());
    std::array<bool, contentKeysPerPage> used{};
    std::vector<const SubagentSnapshot*> sorted;
    sorted.reserve(session.subagents.size());
    for (const auto& sub : session.subagents) sorted.push_back(&sub);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SubagentSnapshot* a, const SubagentSnapshot* b) { return subagentSlotOrder(*a, *b); });
    int64_t shown = 0;
    for (const SubagentSnapshot* sub : sorted) {
        auto key = keyOnPage(sub->slot, p);
        if (!key || used[*key]) continue;
        used[*key] = true;
        keys[*key] = KeyContent::focus(session, FocusPart::subagent(*sub));
        ++shown;
    }
    keys[kHubKey] = KeyContent::focus(
        session, FocusPart::subagentsSummary(
                     SubagentsSummary{shown, static_cast<int64_t>(session.subagents.size()), p, count}));
    return PadLayout(std::move(keys), PadMode::subagents(session.uid(), p));
}

int64_t page(int64_t page, int64_t movedBy, int64_t pageCount) {
    const int64_t last = std::max<int64_t>(pageCount, 1) - 1;
    const int64_t start = std::clamp<int64_t>(page, 0, last);
    int64_t moved = 0;
    if (__builtin_add_overflow(start, movedBy, &moved)) moved = movedBy < 0 ? 0 : last;
    return std::clamp<int64_t>(moved, 0, last);
}

std::optional<int64_t> page(const std::string& sessionID, std::span<const SessionSnapshot> sessions) {
    for (const auto& s : sessions)
        if (s.id == sessionID) return s.slot / contentKeysPerPage;
    return std::nullopt;
}

std::optional<SessionSnapshot> session(int64_t key, int64_t page, std::span<const SessionSnapshot> sessions) {
    if (key < 0 || key >= contentKeysPerPage) return std::nullopt;
    auto slot = slotOf(key, page);
    if (!slot) return std::nullopt;
    for (const auto& s : sessions)
        if (s.slot == *slot) return s;
    return std::nullopt;
}

std::optional<SubagentSnapshot> subagent(int64_t key, int64_t page, const SessionSnapshot& session) {
    if (key < 0 || key >= contentKeysPerPage) return std::nullopt;
    auto slot = slotOf(key, page);
    if (!slot) return std::nullopt;
    for (const auto& sub : session.subagents)
        if (sub.slot == *slot) return sub;
    return std::nullopt;
}

}  // namespace PadLayoutPlanner

}  // namespace vazadar
