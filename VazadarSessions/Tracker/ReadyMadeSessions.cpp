#include "VazadarSessions/Tracker/ReadyMadeSessions.hpp"

namespace vazadar {

namespace {

bool pinnedActiveOrRecent(const SessionKey& key, SessionActivity activity, Date lastEventAt, const ShownRules& rules) {
    return (rules.isPinned && rules.isPinned(key)) || isActive(activity) ||
           rules.now.timeIntervalSince(lastEventAt) <= rules.recencyWindow;
}

}  // namespace

bool readyMadeSessionIsShown(const SessionSnapshot& s, const ShownRules& rules) {
    return pinnedActiveOrRecent(SessionKey{s.agent, s.host, s.id}, s.activity, s.lastEventAt, rules);
}

void addReadyMadeSessions(std::vector<SessionSnapshot>& out, const std::vector<SessionSnapshot>& delivered,
                          const ShownRules& rules, GridSessionOrder::KeyMap<Date>& done,
                          GridSessionOrder::KeyMap<Date>& signal) {
    for (const auto& s : delivered) {
        if (!readyMadeSessionIsShown(s, rules)) continue;
        SessionKey key{s.agent, s.host, s.id};
        signal[key] = s.lastEventAt;
        if (s.activity == SessionActivity::done) done[key] = s.activitySince;
        out.push_back(s);
    }
}

bool adapterSessionIsShown(const AdapterSessionRow& e, const ShownRules& rules) {
    if (!e.visible) return false;
    if (!rules.showBackground && e.isBackground) return false;
    return pinnedActiveOrRecent(e.key(), e.activity, e.lastEventAt, rules);
}

SessionSnapshot adapterSessionSnapshot(const AdapterSessionRow& e) {
    bool tool = e.activity == SessionActivity::tool;
    return SessionSnapshot::make({
        .id = e.id,
        .agent = e.adapter,
        .host = e.host,
        .title = e.title,
        .cwd = e.cwd,
        .project = e.project,
        .model = e.model,
        .activity = e.activity,
        .activitySince = e.activitySince,
        .toolLabel = tool ? e.toolLabel : std::nullopt,
        .toolKind = tool ? e.toolKind : std::nullopt,
        .messageText = e.messageText,
        .messageID = e.messageID,
        .statusDetail = e.statusDetail,
        .subagentCount = e.subagentCount,
        .slot = 0,
        .pid = e.pid,
        .openURL = e.openURL,
        .isBackground = e.isBackground,
        .receivesHooks = e.liveText,
        .lastEventAt = e.lastEventAt,
        .pendingApproval = e.pendingApproval,
        .pendingQuestion = e.pendingQuestion,
        .subagents = std::vector<SubagentSnapshot>{},
    });
}

void addAdapterSessions(std::vector<SessionSnapshot>& out, const std::vector<AdapterSessionRow>& sessions,
                        const ShownRules& rules) {
    for (const auto& e : sessions)
        if (adapterSessionIsShown(e, rules)) out.push_back(adapterSessionSnapshot(e));
}

}  // namespace vazadar
