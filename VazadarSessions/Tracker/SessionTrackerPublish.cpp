// The tick, coalesced publication, snapshot building with its order and subagent lists, and
// the projection of held requests onto snapshots.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarSessions/Layout/AgentDisplayText.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Tracker/SnapshotOrdering.hpp"

namespace vazadar {

namespace {

bool isActive(SessionActivity a) {
    switch (a) {
        case SessionActivity::starting:
        case SessionActivity::thinking:
        case SessionActivity::tool:
        case SessionActivity::streaming:
        case SessionActivity::waitingPermission:
        case SessionActivity::waitingQuestion:
        case SessionActivity::compacting:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Scheduling.

void SessionTracker::scheduleStateWork(double delay, std::function<void()> work) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!(delay > 0)) delay = 0;
    if (env_.scheduleStateWork) {
        std::weak_ptr<SessionTracker> weak = weak_from_this();
        env_.scheduleStateWork(delay, [weak, work = std::move(work)]() mutable {
            if (auto self = weak.lock()) self->stateQueue_->async(std::move(work));
        });
        return;
    }
    stateQueue_->asyncAfter(delay, std::move(work));
}

void SessionTracker::schedulePublish() {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (publishScheduled_) return;
    publishScheduled_ = true;
    int64_t generation = generation_;
    uint64_t ticket = ++publishTicket_;
    double delay = env_.publishInterval - (env_.uptime() - lastPublishUptime_);
    if (!(delay > 0)) delay = 0;
    std::weak_ptr<SessionTracker> weak = weak_from_this();
    scheduleStateWork(delay, [weak, generation, ticket] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || self->publishTicket_ != ticket) return;
        self->publish(self->env_.now());
    });
}

void SessionTracker::performTick(int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (generation != generation_) return;
    Date now = env_.now();
    for (const auto& [_, source] : stateSources_) source->tick(now);
    std::vector<SessionKey> keys;
    for (const auto& [key, _] : records_) keys.push_back(key);
    for (const auto& key : keys) {
        auto found = records_.find(key);
        if (found == records_.end()) continue;
        SessionRecord& r = found->second;
        if (!r.inRegistry && !r.inReconciler && now.timeIntervalSince(r.lastEventAt) > env_.timings.removeAfter) {
            endSession(key, now);
            continue;
        }
        if (!r.subagents.empty()) {
            if (auto* source = stateSource(key.agent)) source->refreshSubagents(r, now);
            for (auto it = r.subagents.begin(); it != r.subagents.end();) {
                if (it->second.isRetained(now, env_.timings)) ++it;
                else it = r.subagents.erase(it);
            }
        }
    }
    // Publications keep their spacing: a tick too soon after the last one leaves it to the
    // coalesced publish.
    if (env_.uptime() - lastPublishUptime_ >= env_.publishInterval) publish(now);
    else schedulePublish();
}

void SessionTracker::publish(Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    lastPublishUptime_ = env_.uptime();
    // This pass covers every change so far: a coalesced publish still to come is void.
    publishScheduled_ = false;
    ++publishTicket_;
    ++workCounts_.snapshotBuilds;
    std::vector<SessionSnapshot> snapshots = buildSnapshots(now);
    SessionTrackerDiagnostics diagnostics = stateDiagnostics_;
    std::unordered_map<AgentKind, AgentHookHealth> health;
    for (const auto& agent : AgentKind::builtIns()) {
        if (!enabled_.contains(agent)) continue;
        AgentHookHealth h;
        if (auto seen = hookSeenAt_.find(agent); seen != hookSeenAt_.end()) h.lastHookAt = seen->second;
        health[agent] = h;
    }
    // One copy of a changed list: the published slot and the observers share it.
    bool listUnchanged = snapshots == lastPublished_;
    std::shared_ptr<const std::vector<SessionSnapshot>> list;
    if (!listUnchanged) {
        lastPublished_ = std::move(snapshots);
        list = std::make_shared<const std::vector<SessionSnapshot>>(lastPublished_);
    }
    {
        std::lock_guard lock(publishLock_);
        publishedDiagnostics_ = diagnostics;
        publishedHookHealth_ = std::move(health);
        bool catalogUnchanged = publishedCatalog_ == topicIndex_.catalog;
        if (catalogUnchanged && listUnchanged) return;
        if (!catalogUnchanged) publishedCatalog_ = topicIndex_.catalog;
        if (!list) list = std::make_shared<const std::vector<SessionSnapshot>>(lastPublished_);
        published_ = list;
    }
    ++workCounts_.publications;
    observers_.notify(*list);
}

// Pending requests.

void SessionTracker::noteZCodeApprovalActivity(const std::string& uid, SessionActivity activity) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (auto requestID = held_->noteZCodeActivity(uid, activity)) releaseOnServer(*requestID);
}

// Snapshots.

Date SessionTracker::lastActivityDate(const SessionRecord& r) {
    Date latest = r.lastMessageAt.value_or(Date::distantPast());
    latest = std::max(latest, r.lastEventAt);
    return std::max(latest, r.startedAt.value_or(Date::distantPast()));
}

std::optional<SubagentSnapshot> SessionTracker::helperSubagentSnapshot(const SessionRecord& h, const SessionRecord& parent,
                                                                       Date now) const {
    DerivedActivity derived;
    if (h.doneAt) {
        derived.activity = SessionActivity::done;
        if (now.timeIntervalSince(*h.doneAt) >= 30) return std::nullopt;
    } else {
        derived = h.deriveActivity(now, env_.timings);
    }
    bool tool = derived.activity == SessionActivity::tool;
    return SubagentSnapshot::make(h.key.id, recordUID(parent), h.helperName.value_or(h.displayTitle()), std::nullopt,
                                  derived.activity, h.doneAt.value_or(h.activitySince), h.startedAt.value_or(h.firstSeenAt),
                                  tool ? derived.toolLabel : std::nullopt, tool ? derived.toolKind : std::nullopt, h.message,
                                  derived.statusDetail, h.lastEventAt, h.doneAt, 0, false, std::nullopt);
}

std::vector<SessionSnapshot> SessionTracker::buildSnapshots(Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    // Helper sessions and their parents, as the sources name them.
    std::map<SessionKey, SessionKey> helperParents;
    for (const auto& [_, source] : stateSources_) source->prepareSnapshots(now, helperParents);
    bool showBackground = config_ && config_->showBackgroundSessions;
    GridSessionOrder::KeySet pinned = order_.userPins;
    for (const auto& key : topicIndex_.pinnedKeys()) pinned.insert(key);

    // Visibility.
    std::set<SessionKey> parentKeys;
    for (const auto& [_, parent] : helperParents) parentKeys.insert(parent);
    std::vector<SessionKey> helpers;
    // Roots keep their record and the activity derived here for the snapshot loop.
    struct Root {
        SessionKey key;
        SessionRecord* record;
        DerivedActivity derived;
    };
    std::vector<Root> roots;
    bool hidden = false;
    for (auto& [key, r] : records_) {
        DerivedActivity derived = r.deriveActivity(now, env_.timings);
        bool recent = isActive(derived.activity) || now.timeIntervalSince(lastActivityDate(r)) <= recencyWindow_;
        if (helperParents.contains(key)) {
            if (!r.ended && (showBackground || !r.isBackground) && (!r.forkParentSessionID || hasOwnActivity(r)) && recent)
                helpers.push_back(key);
            continue;
        }
        if (r.forkParentSessionID || r.ended) continue;
        if (r.parentSessionID && !r.hookTitle && !r.registryName && !r.desktopTitle && !r.helperName) continue;
        if (!(pinned.contains(identityKey(r)) || parentKeys.contains(key) || recent)) continue;
        if (r.isBackground && !showBackground && !hidden) {
            auto* source = stateSource(r.key.agent);
            hidden = source && source->reportsHiddenBackground();
        }
        if (r.isBackground && !showBackground) continue;
        roots.push_back(Root{key, &r, std::move(derived)});
    }
    if (!showBackground) {
        if (hidden != reportingHiddenBackground_) {
            reportingHiddenBackground_ = hidden;
            if (hidden) {
                std::function<void()> callback;
                {
                    std::lock_guard lock(publishLock_);
                    callback = hiddenBackgroundSessions_;
                }
                if (callback) {
                    callback();
                    // The handler may have reached the records: look them up again.
                    for (auto& root : roots) {
                        root.record = &records_[root.key];
                        root.derived = root.record->deriveActivity(now, env_.timings);
                    }
                }
            }
        }
    } else {
        reportingHiddenBackground_ = false;
    }

    std::vector<SessionSnapshot> snapshots;
    size_t expected = roots.size();
    for (const auto& [_, list] : sourceSessions_) expected += list.size();
    snapshots.reserve(expected);
    GridSessionOrder::KeyMap<Date> doneTimes, messageTimes, signalTimes;
    ++snapshotPass_;
    for (auto& root : roots) {
        const SessionKey& key = root.key;
        SessionRecord& r = *root.record;
        SessionKey identity = identityKey(r);
        if (r.doneAt) doneTimes[identity] = *r.doneAt;
        else doneTimes.erase(identity);
        if (r.lastMessageAt) messageTimes[identity] = *r.lastMessageAt;
        else messageTimes.erase(identity);
        signalTimes[identity] = std::max(r.registryStatusAt.value_or(Date::distantPast()), r.lastEventAt);

        DerivedActivity& derived = root.derived;
        if (derived.activity != r.activity) {
            r.activity = derived.activity;
            r.activitySince = now;
        }
        std::vector<SubagentSnapshot> children;
        for (const auto& helperKey : helpers) {
            if (helperParents[helperKey] != key) continue;
            if (auto child = helperSubagentSnapshot(records_[helperKey], r, now)) children.push_back(std::move(*child));
        }
        int64_t running = 0;
        for (const auto& [_, info] : r.subagents) running += !info.doneAt;
        for (const auto& child : children) running += !child.doneAt;

        TrackerSource* source = stateSource(key.agent);
        bool tool = derived.activity == SessionActivity::tool;
        bool waitingPermission = derived.activity == SessionActivity::waitingPermission;
        std::string requestKey = sessionUID(key.agent, key.host, key.id);

        std::vector<SubagentSnapshot> subagents = source ? source->subagentSnapshots(r, now) : std::vector<SubagentSnapshot>{};
        for (auto& child : children) subagents.push_back(std::move(child));
        subagents = orderSubagents(std::move(subagents), recordUID(r), now, showBackground);

        auto slot = slots_.find(key);
        SessionSnapshot s = SessionSnapshot::make({
            .id = key.id,
            .identityID = r.identityID,
            .agent = key.agent,
            .host = key.host,
            .title = r.displayTitle(),
            .cwd = r.cwd,
            .model = r.model,
            .activity = derived.activity,
            .activitySince = r.activitySince,
            .toolLabel = tool ? derived.toolLabel : std::nullopt,
            .toolKind = tool ? derived.toolKind : std::nullopt,
            .messageText = r.message,
            .messageID = r.messageID,
            .statusDetail = derived.statusDetail,
            .subagentCount = running,
            .slot = slot != slots_.end() ? slot->second : 0,
            .pid = r.pid,
            .cmuxWorkspaceID = r.cmuxWorkspaceID,
            .cmuxPanelID = r.cmuxPanelID,
            .entrypoint = r.entrypoint,
            .openURL = std::nullopt,
            .isBackground = r.isBackground,
            .receivesHooks = r.receivesHooks,
            .lastEventAt = r.lastEventAt,
            .requestText = waitingPermission && r.permission ? r.permission->requestText : std::nullopt,
            .requestShortenedBySource = waitingPermission && r.permission ? r.permission->shortenedBySource : std::nullopt,
            .qualifier = r.qualifier(now, expectedHookAgents_.contains(key.agent)),
            .pendingApproval = held_->approvalInfo(requestKey, derived.activity),
            .pendingQuestion = held_->questionInfo(requestKey, derived.activity),
            .subagents = std::move(subagents),
        });
        if (source) source->decorateSnapshot(r, s);
        snapshots.push_back(std::move(s));
    }

    // Sessions that sources deliver ready-made.
    for (const auto& kind : {AgentKind::codex, AgentKind::zcode, AgentKind::antigravity, AgentKind::kimiCode}) {
        if (!enabled_.contains(kind)) continue;
        if (auto found = sourceSessions_.find(kind); found != sourceSessions_.end())
            for (const auto& s : found->second) {
                if (kind == AgentKind::zcode) noteZCodeApprovalActivity(sessionUID(s.agent, s.host, s.id), s.activity);
                snapshots.push_back(s);
            }
    }

    for (auto& s : snapshots) {
        if (s.messageText) s.messageText = AgentDisplayText::plainText(*s.messageText);
        for (auto& sub : s.subagents)
            if (sub.messageText) sub.messageText = AgentDisplayText::plainText(*sub.messageText);
    }
    for (const auto& [_, source] : stateSources_) source->addSnapshots(snapshots, now);
    return finishSnapshots(std::move(snapshots), now, doneTimes, messageTimes, signalTimes);
}

std::vector<SessionSnapshot> SessionTracker::finishSnapshots(std::vector<SessionSnapshot> snapshots, Date now,
                                                             const GridSessionOrder::KeyMap<Date>& doneTimes,
                                                             const GridSessionOrder::KeyMap<Date>& messageTimes,
                                                             const GridSessionOrder::KeyMap<Date>& signalTimes) {
    VAZADAR_DCHECK_ON(stateQueue_);
    GridSessionOrder::KeySet continuity;
    for (const auto& [_, source] : stateSources_) source->addContinuityKeys(continuity);
    auto slotsByIdentity = order_.order(snapshots, now, lastPadInputAt_, reorderOn_, doneTimes, messageTimes, signalTimes, continuity);
    slots_.clear();
    for (auto& s : snapshots) {
        SessionKey identity = GridSessionOrder::key(s);
        auto slot = slotsByIdentity.find(identity);
        s.slot = slot != slotsByIdentity.end() ? slot->second : 0;
        s.isPinned = order_.userPins.contains(identity);
        slots_[SessionKey{s.agent, s.host, s.id}] = s.slot;
    }
    TopicIndex::OrderingInputs inputs;
    inputs.now = now;
    inputs.lastPadInput = lastPadInputAt_;
    inputs.policy = reorderOn_;
    inputs.doneTimes = doneTimes;
    inputs.messageTimes = messageTimes;
    inputs.activityTimes = signalTimes;
    inputs.continuityKeys = continuity;
    topicIndex_.rebuild(snapshots, topicPreferences_, retainedTopics_, inputs, TopicIndex::Descriptors{});
    pruneSubagentCaches();
    // Orders of parents not ordered in this pass stay while a snapshot of theirs is published
    // (a continuation's placeholder keeps the order of the session it stands for).
    std::optional<std::unordered_set<std::string>> published;
    for (auto it = subagentOrders_.begin(); it != subagentOrders_.end();) {
        ParentSubagentOrder& parent = it->second;
        if (parent.pass == snapshotPass_) {
            ++it;
            continue;
        }
        parent.since.clear();  // none of its subagents shown
        if (!published) {
            published.emplace();
            for (const auto& s : snapshots) published->insert(s.uid());
        }
        if (published->contains(it->first)) ++it;
        else it = subagentOrders_.erase(it);
    }
    sortSessionSnapshots(snapshots);
    return snapshots;
}

void SessionTracker::pruneSubagentCaches() {
    VAZADAR_DCHECK_ON(stateQueue_);
    for (const auto& [_, source] : stateSources_) source->pruneCaches();
}

std::vector<SubagentSnapshot> SessionTracker::orderSubagents(std::vector<SubagentSnapshot> list, const std::string& parentUID,
                                                             Date now, bool showBackground) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!showBackground) std::erase_if(list, [](const SubagentSnapshot& s) { return s.isBackground; });
    auto existing = subagentOrders_.find(parentUID);
    if (existing == subagentOrders_.end()) {
        if (list.empty()) return {};
        existing = subagentOrders_.try_emplace(parentUID).first;
    }
    ParentSubagentOrder& parent = existing->second;
    parent.pass = snapshotPass_;
    auto slots = parent.order.update(list, now, lastPadInputAt_);
    for (auto& s : list) {
        auto [found, inserted] = parent.since.try_emplace(s.id, Since{s.activity, std::min(s.activitySince, now)});
        Since& since = found->second;
        if (!inserted && since.activity != s.activity) since = Since{s.activity, now};
        since.pass = snapshotPass_;
        s.activitySince = since.since;
        auto slot = slots.find(s.id);
        s.slot = slot != slots.end() ? slot->second : 0;
    }
    std::erase_if(parent.since, [&](const auto& e) { return e.second.pass != snapshotPass_; });
    sortSubagentSnapshots(list);
    return list;
}

}  // namespace vazadar
