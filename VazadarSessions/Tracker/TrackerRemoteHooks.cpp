#include "VazadarSessions/Tracker/TrackerRemoteHooks.hpp"

#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadSnapshots.hpp"

namespace vazadar {

namespace {

constexpr size_t remoteTitleLimit = 200;

std::string lastCharacters(const std::string& id, size_t count) {
    auto clusters = unicode::graphemeClusters(id);
    size_t keep = std::min(count, clusters.size());
    std::string suffix;
    for (size_t i = clusters.size() - keep; i < clusters.size(); ++i) suffix += clusters[i];
    return suffix;
}

}  // namespace

bool TrackerRemoteHooks::handles(const HookEvent& event) {
    return (event.agent == AgentKind::codex || event.agent == AgentKind::zcode) && event.host != localHost;
}

TrackerRemoteHooks::Outcome TrackerRemoteHooks::apply(const HookEvent& event) {
    const std::string& name = event.name.rawValue;
    bool codex = event.agent == AgentKind::codex;
    const auto& accepted = codex ? remoteCodexHookNames() : remoteZCodeHookNames();
    if (event.agentID || !accepted.contains(name) || event.sessionID.empty() ||
        event.sessionID.size() > sessionIDByteLimit)
        return Outcome::ignored;
    if (name == "VazadarRollout") {
        if (!codex || !event.payload.member("rollout")) return Outcome::ignored;
        if (payload::string(event.payload, "session_id") != event.sessionID) return Outcome::ignored;
    }
    SessionKey key{event.agent, event.host, event.sessionID};
    bool tombstoned = tombstones_.contains(key);
    if (!sessions_.contains(key) && !tombstoned) {
        size_t count = 0;
        for (const auto& [other, _] : sessions_)
            if (other.agent == key.agent && other.host == key.host) ++count;
        for (const auto& [other, _] : tombstones_)
            if (other.agent == key.agent && other.host == key.host) ++count;
        if (count > perHostLimit - 1) return Outcome::ignored;
    }
    if (tombstoned) {
        if (name != "SessionStart" && name != "UserPromptSubmit") return Outcome::ignored;
        tombstones_.erase(key);
    }
    if (name == "SessionEnd") {
        sessions_.erase(key);
        tombstones_[key] = event.receivedAt;
        return Outcome::ended;
    }
    auto found = sessions_.find(key);
    if (found == sessions_.end())
        found = sessions_.emplace(key, RemoteCodexSession(event.sessionID, event.receivedAt)).first;
    found->second.apply(event);
    return Outcome::applied;
}

std::vector<SessionKey> TrackerRemoteHooks::expire(Date now, double removeAfter) {
    std::vector<SessionKey> ended;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (now.timeIntervalSince(it->second.lastEventAt) > removeAfter) {
            ended.push_back(it->first);
            tombstones_[it->first] = now;
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void TrackerRemoteHooks::pruneTombstones(Date now) {
    std::erase_if(tombstones_, [&](const auto& entry) { return !(now.timeIntervalSince(entry.second) < tombstoneLife); });
}

void TrackerRemoteHooks::removeAgent(const AgentKind& agent) {
    std::erase_if(sessions_, [&](const auto& entry) { return entry.first.agent == agent; });
    std::erase_if(tombstones_, [&](const auto& entry) { return entry.first.agent == agent; });
}

void TrackerRemoteHooks::clearDone(const std::string& id, const std::optional<AgentKind>& agent,
                                   const std::optional<std::string>& host) {
    for (auto& [key, session] : sessions_) {
        if (key.id != id || (agent && key.agent != *agent) || (host && key.host != *host)) continue;
        session.thread.doneAt.reset();
    }
}

void TrackerRemoteHooks::reset() {
    sessions_.clear();
    tombstones_.clear();
}

void TrackerRemoteHooks::addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now, const SnapshotInputs& in) {
    for (auto& [key, session] : sessions_) {
        bool codex = key.agent == AgentKind::codex;
        bool down = in.remoteDown.contains(key.host);
        DerivedActivity a = session.presentedActivity(now, down, in.timings, !codex);
        if (codex && in.correctCodex) in.correctCodex(key, down, a);
        bool shown = (in.pinned && in.pinned(key)) || isActive(a.activity) ||
                     now.timeIntervalSince(session.lastEventAt) <= in.recencyWindow;
        if (!shown) continue;
        if (a.activity != session.activity) {
            session.activity = a.activity;
            session.activitySince = now;
        }
        const CodexThreadState& t = session.thread;
        std::string title = !codex && !t.dbName && !t.cwd() ? "ZCode " + lastCharacters(key.id, 6) : t.title();
        title = truncatedToUTF8Bytes(title, remoteTitleLimit);
        std::optional<SessionQualifier> qualifier;
        if (down) qualifier = SessionQualifier::hostDisconnected;
        else if (!(codex && session.sawRollout)) qualifier = SessionQualifier::finalTextOnly;
        bool tool = a.activity == SessionActivity::tool;
        std::optional<PendingQuestionInfo> question;
        if (codex) {
            auto owned = in.codexQuestion ? in.codexQuestion(t, a.activity, key.host, session.lastEventAt) : std::nullopt;
            question = owned ? std::move(*owned) : codexThreadQuestion(t, a.activity, session.lastEventAt);
        }
        snapshots.push_back(SessionSnapshot::make({
            .id = key.id,
            .agent = key.agent,
            .host = key.host,
            .title = std::move(title),
            .cwd = t.cwd(),
            .model = t.contextModel ? t.contextModel : t.dbModel,
            .activity = a.activity,
            .activitySince = session.activitySince,
            .toolLabel = tool ? a.toolLabel : std::nullopt,
            .toolKind = tool ? a.toolKind : std::nullopt,
            .messageText = t.message,
            .messageID = t.messageID,
            .statusDetail = a.statusDetail,
            .subagentCount = 0,
            .slot = 0,
            .entrypoint = key.agent.rawValue + "-remote",
            .openURL = std::nullopt,
            .isBackground = false,
            .receivesHooks = t.lastHookAt.has_value(),
            .lastEventAt = session.lastEventAt,
            .qualifier = qualifier,
            .pendingApproval = codex && in.approval ? in.approval(key.id, key.host) : std::nullopt,
            .pendingQuestion = std::move(question),
            .subagents = std::vector<SubagentSnapshot>{},
        }));
    }
}

}  // namespace vazadar
