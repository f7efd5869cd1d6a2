// Presentation setters and the acknowledgement of finished sessions.
#include "SerialQueue.hpp"
#include "Tracker/SessionTracker.hpp"

namespace vazadar {

void SessionTracker::setPinned(const SessionSnapshot& snapshot, bool pinned) {
    postState([snapshot, pinned](SessionTracker& t) {
        SessionKey key{snapshot.agent, snapshot.host, snapshot.identityID.value_or(snapshot.id)};
        if (t.order_.setPinned(key, pinned, snapshot.slot)) t.schedulePublish();
    });
}

void SessionTracker::notePadInput() {
    postState([](SessionTracker& t) { t.lastPadInputAt_ = t.env_.now(); });
}

void SessionTracker::setReorderOn(ReorderOn policy) {
    postState([policy](SessionTracker& t) {
        t.reorderOn_ = policy;
        t.schedulePublish();
    });
}

void SessionTracker::setRecencyMinutes(int64_t minutes) {
    postState([minutes](SessionTracker& t) {
        t.recencyWindow_ = static_cast<double>(std::max<int64_t>(minutes, 1)) * 60.0;
        t.schedulePublish();
    });
}

void SessionTracker::setShowsBackgroundSessions(bool shows) {
    postState([shows](SessionTracker& t) {
        if (!t.config_ || t.config_->showBackgroundSessions == shows) return;
        t.config_->showBackgroundSessions = shows;
        t.schedulePublish();
    });
}

void SessionTracker::applyTopicChange(TopicPreferences preferences, std::set<std::string> retained) {
    postState([preferences = std::move(preferences), retained = std::move(retained)](SessionTracker& t) {
        if (t.topicPreferences_ == preferences && t.retainedTopics_ == retained) return;
        t.topicPreferences_ = preferences;
        t.retainedTopics_ = retained;
        t.schedulePublish();
    });
}

void SessionTracker::setExpectedHookAgents(std::unordered_set<AgentKind> agents) {
    postState([agents = std::move(agents)](SessionTracker& t) {
        if (t.expectedHookAgents_ == agents) return;
        t.expectedHookAgents_ = agents;
        t.schedulePublish();
    });
}

void SessionTracker::dispatchSourceRequest(const std::string& sessionID) {
    postState([sessionID](SessionTracker& t) { t.acknowledgeDone(sessionID, std::nullopt, std::nullopt); });
}

void SessionTracker::dispatchSourceRequestForAgent(const std::string& sessionID, const AgentKind& agent) {
    postState([sessionID, agent](SessionTracker& t) { t.acknowledgeDone(sessionID, agent, std::nullopt); });
}

void SessionTracker::acknowledgeSessionUID(const std::string& uid) {
    size_t first = uid.find('/');
    if (first == std::string::npos) return;
    size_t second = uid.find('/', first + 1);
    if (second == std::string::npos) return;
    AgentKind agent(uid.substr(0, first));
    std::string host = uid.substr(first + 1, second - first - 1);
    std::string id = uid.substr(second + 1);
    postState([id, agent, host](SessionTracker& t) { t.acknowledgeDone(id, agent, host); });
}

void SessionTracker::acknowledgeDone(const std::string& sessionID, std::optional<AgentKind> agent, std::optional<std::string> host) {
    for (auto& [key, record] : records_) {
        if (key.id != sessionID && record.identityID != std::optional<std::string>(sessionID)) continue;
        if (agent && key.agent != *agent) continue;
        if (host && key.host != *host) continue;
        record.doneAt.reset();
    }
    schedulePublish();
}

}  // namespace vazadar
