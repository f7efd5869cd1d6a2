// Presentation setters and the acknowledgement of finished sessions.
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "VazadarSessions/Tracker/RemoteCodexSessionFilters.hpp"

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

void SessionTracker::applyTopicPreference(std::set<std::string> topicIDs) {
    postState([topicIDs = std::move(topicIDs)](SessionTracker& t) {
        t.topicIndex_.prune(topicIDs);
        t.schedulePublish();
    });
}

void SessionTracker::applyTopicEdit(const std::string& sessionUID, const std::string& topicID, int64_t slot, bool pinned) {
    postState([sessionUID, topicID, slot, pinned](SessionTracker& t) {
        if (t.topicIndex_.setPinned(sessionUID, topicID, slot, pinned)) t.schedulePublish();
    });
}

void SessionTracker::setExpectedHookAgents(std::unordered_set<AgentKind> agents) {
    postState([agents = std::move(agents)](SessionTracker& t) {
        if (t.expectedHookAgents_ == agents) return;
        t.expectedHookAgents_ = agents;
        for (const auto& [kind, source] : t.runningSources()) source->setHooksInstalled(agents.contains(kind));
        t.schedulePublish();
    });
}

void SessionTracker::setApprovalAgents(std::unordered_set<AgentKind> agents) {
    // Agents answered through their own channel are never held for the keypad.
    std::unordered_set<AgentKind> approve;
    for (const auto& agent : agents)
        if (!sourceTraits(agent).answersThroughOwnChannel) approve.insert(agent);
    if (adapterSource_) adapterSource_->setApproveAgents(approve);
    {
        std::lock_guard lock(controlLock_);
        approveAgents_ = approve;
        keypadAgents_ = agents;
    }
    for (const auto& [kind, source] : runningSources()) source->setAnswersEnabled(agents.contains(kind));
    postState([approve](SessionTracker& t) {
        t.releaseHeldRequests([&](const AgentKind& agent) {
            return !t.sourceTraits(agent).answersThroughOwnChannel && !approve.contains(agent);
        });
        t.schedulePublish();
    });
}

void SessionTracker::releaseHeldRequests(const std::function<bool(const AgentKind&)>& release) {
    for (const auto& requestID : held_->releaseWhere(release)) releaseOnServer(requestID);
}

void SessionTracker::setEnabledAgents(std::unordered_set<AgentKind> agents) {
    if (onState()) return;  // the state queue never takes the lifecycle lock
    std::lock_guard lifecycle(lifecycleLock_);
    if (!running_) return;
    {
        std::lock_guard lock(controlLock_);
        enabledAgentsPublished_ = agents;
    }
    auto previous = stateQueue_->sync([&] {
        auto before = enabled_;
        enabled_ = agents;
        releaseHeldRequests([&](const AgentKind& agent) { return !agents.contains(agent); });
        for (const auto& kind : AgentKind::builtIns()) {
            if (agents.contains(kind)) continue;
            sourceSessions_.erase(kind);
            remoteHooks_.removeAgent(kind);
            std::erase_if(records_, [&](const auto& entry) { return entry.first.agent == kind; });
            slots_ = removingAgent(kind, slots_);
        }
        schedulePublish();
        return before;
    });
    for (const auto& kind : AgentKind::builtIns()) {
        bool was = previous.contains(kind);
        bool is = agents.contains(kind);
        if (was == is) continue;
        if (was) stopSource(kind);
        else startSource(kind, running_->second);
    }
}

void SessionTracker::stopSource(const AgentKind& kind) {
    std::shared_ptr<TrackerSource> stopped;
    {
        std::lock_guard lock(publishLock_);
        if (auto found = sources_.find(kind); found != sources_.end()) {
            stopped = found->second;
            sources_.erase(found);
            std::erase_if(holders_, [&](const auto& entry) { return entry.second == stopped; });
        }
    }
    if (!stopped) return;
    stopped->stop();
    stateQueue_->sync([&] { std::erase_if(stateSources_, [&](const auto& entry) { return entry.second == stopped; }); });
}

void SessionTracker::setRemoteHostConnected(const std::string& alias, bool connected) {
    postState([alias, connected](SessionTracker& t) {
        if (connected) {
            t.remoteDown_.erase(alias);
            t.connectedRemoteAliases_.insert(alias);
        } else {
            t.remoteDown_.insert(alias);
            t.connectedRemoteAliases_.erase(alias);
        }
        if (auto* codex = t.stateSource(AgentKind::codex)) codex->remoteHostsChanged();
        for (auto& [key, record] : t.records_)
            if (key.host == alias) record.remoteDisconnected = !connected;
        t.schedulePublish();
    });
}

void SessionTracker::dispatchSourceRequest(const std::string& sessionID) { acknowledge(sessionID, std::nullopt, std::nullopt); }

void SessionTracker::dispatchSourceRequestForAgent(const std::string& sessionID, const AgentKind& agent) {
    acknowledge(sessionID, agent, std::nullopt);
}

void SessionTracker::markRead(const std::string& uid) {
    size_t first = uid.find('/');
    if (first == std::string::npos) return;
    size_t second = uid.find('/', first + 1);
    if (second == std::string::npos) return;
    acknowledge(uid.substr(second + 1), AgentKind(uid.substr(0, first)), uid.substr(first + 1, second - first - 1));
}

void SessionTracker::acknowledge(const std::string& sessionID, std::optional<AgentKind> agent, std::optional<std::string> host) {
    SourceList sources = runningSources();
    bool local = !host || *host == "local";
    postState([sessionID, agent = std::move(agent), host = std::move(host), sources = std::move(sources), local](SessionTracker& t) {
        t.acknowledgeDone(sessionID, agent, host, sources, local);
    });
}

void SessionTracker::acknowledgeDone(const std::string& sessionID, std::optional<AgentKind> agent,
                                     const std::optional<std::string>& host, const SourceList& sources, bool local) {
    auto agentMatches = [&](const AgentKind& kind) { return !agent || *agent == kind; };
    // Adapter sessions live in the adapter source's cached output, on any host.
    if (adapterSource_) {
        for (const auto& session : externalSessions_)
            if (session.id == sessionID && agentMatches(session.adapter) && (!host || session.host == *host))
                adapterSource_->acknowledgeDone(sessionUID(session.adapter, session.host, session.id));
    }
    for (auto& [key, record] : records_) {
        if (key.id != sessionID && record.identityID != std::optional<std::string>(sessionID)) continue;
        if (!agentMatches(key.agent)) continue;
        if (host && key.host != *host) continue;
        record.doneAt.reset();
    }
    remoteHooks_.clearDone(sessionID, agent, host);
    if (local) {
        // Built-in sources' own sessions: the shown copy stops being done at once, and the
        // source clears its own.
        for (const auto& [kind, source] : sources) {
            if (!agentMatches(kind)) continue;
            auto cached = sourceSessions_.find(kind);
            if (cached != sourceSessions_.end()) {
                for (auto& snapshot : cached->second) {
                    if (snapshot.id != sessionID) continue;
                    if (snapshot.activity == SessionActivity::done) snapshot.activity = SessionActivity::idle;
                    break;
                }
            }
            source->acknowledgeDone(sessionID);
        }
    }
    schedulePublish();
}

void SessionTracker::startSource(const AgentKind& kind, int64_t generation) {
    auto factory = env_.sourceFactories.find(kind);
    if (factory == env_.sourceFactories.end() || !factory->second) return;
    std::weak_ptr<SessionTracker> weak = weak_from_this();
    TrackerSourceContext context;
    context.generation = generation;
    context.stateQueue = stateQueue_;
    context.host = this;
    context.environment = &env_;
    if (running_) context.configuration = running_->first;
    context.post = [weak, generation](std::function<void()> work) {
        auto self = weak.lock();
        if (!self) return;
        self->postState([generation, work = std::move(work)](SessionTracker& t) {
            if (t.generation_ == generation) work();
        });
    };
    context.schedule = [weak, generation](double delay, std::function<void()> work) {
        auto self = weak.lock();
        if (!self) return;
        self->scheduleStateWork(delay, [weak, generation, work = std::move(work)] {
            auto tracker = weak.lock();
            if (tracker && tracker->generation_ == generation) work();
        });
    };
    context.publish = [weak, generation, kind](std::vector<SessionSnapshot> sessions) {
        auto self = weak.lock();
        if (!self) return;
        self->postState([generation, kind, sessions = std::move(sessions)](SessionTracker& t) mutable {
            if (t.generation_ != generation) return;
            t.sourceSessions_[kind] = std::move(sessions);
            t.schedulePublish();
        });
    };
    auto created = factory->second(context);
    if (!created) return;
    {
        std::lock_guard lock(publishLock_);
        sources_[kind] = created;
        for (RequestHolder holds : created->holds()) holders_[holds] = created;
    }
    stateQueue_->sync([&] { stateSources_.emplace_back(kind, created); });
    bool answers = false;
    {
        std::lock_guard lock(controlLock_);
        answers = keypadAgents_.contains(kind);
    }
    created->setAnswersEnabled(answers);
    postState([created, kind](SessionTracker& t) { created->setHooksInstalled(t.expectedHookAgents_.contains(kind)); });
}

}  // namespace vazadar
