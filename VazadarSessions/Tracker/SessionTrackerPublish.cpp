// The tick, coalesced publication, the snapshot pass's inputs, and the projection of held
// requests onto snapshots.
#include <optional>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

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
    remoteHooks_.pruneTombstones(now);
    for (const auto& key : remoteHooks_.expire(now, env_.timings.removeAfter)) unpinKey(key);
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
        if (const TrackerSource* source = stateSource(agent)) h.unhookedTurnSince = source->unhookedTurnSince();
        health[agent] = h;
    }
    // One copy of a changed list: the published slot and the observers share it.
    bool listUnchanged = snapshots == lastPublished_;
    std::shared_ptr<const std::vector<SessionSnapshot>> list;
    if (!listUnchanged) {
        lastPublished_ = std::move(snapshots);
        list = std::make_shared<const std::vector<SessionSnapshot>>(lastPublished_);
    }
    bool unchanged = false;
    {
        std::lock_guard lock(publishLock_);
        publishedDiagnostics_ = diagnostics;
        publishedHookHealth_ = std::move(health);
        bool catalogUnchanged = publishedCatalog_ == topicIndex_.catalog;
        unchanged = catalogUnchanged && listUnchanged;
        if (!unchanged) {
            if (!catalogUnchanged) publishedCatalog_ = topicIndex_.catalog;
            if (!list) list = std::make_shared<const std::vector<SessionSnapshot>>(lastPublished_);
            published_ = list;
        }
    }
    syncNativeCodexAwayRequests(lastPublished_, now);
    if (unchanged) return;
    ++workCounts_.publications;
    observers_.notify(*list);
}

// Pending requests.

void SessionTracker::noteZCodeApprovalActivity(const std::string& uid, SessionActivity activity) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (auto requestID = held_->noteZCodeActivity(uid, activity)) releaseOnServer(*requestID);
}

void SessionTracker::pruneZCodeApprovalWatch() {
    VAZADAR_DCHECK_ON(stateQueue_);
    held_->pruneZCodeWatch();
}

std::optional<PendingApprovalInfo> SessionTracker::heldApproval(const std::string& uid, SessionActivity activity) {
    VAZADAR_DCHECK_ON(stateQueue_);
    return held_->approvalInfo(uid, activity);
}

bool SessionTracker::showsBackground() const { return config_ && config_->showBackgroundSessions; }

// Snapshots.

std::vector<SessionSnapshot> SessionTracker::buildSnapshots(Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    return snapshotBuilder_->build(
        TrackerSnapshotBuilder::Inputs{
            .records = records_,
            .sources = stateSources_,
            .sourceSessions = sourceSessions_,
            .remoteHooks = remoteHooks_,
            .remoteDown = remoteDown_,
            .enabled = enabled_,
            .expectedHookAgents = expectedHookAgents_,
            .order = order_,
            .slots = slots_,
            .topicIndex = topicIndex_,
            .topicPreferences = topicPreferences_,
            .retainedTopics = retainedTopics_,
            .timings = env_.timings,
            .lastPadInput = lastPadInputAt_,
            .reorderOn = reorderOn_,
            .recencyWindow = recencyWindow_,
            .showBackground = showsBackground(),
            .heldApproval = [this](const std::string& uid, SessionActivity a) { return held_->approvalInfo(uid, a); },
            .heldQuestion = [this](const std::string& uid, SessionActivity a) { return held_->questionInfo(uid, a); },
            .reportHiddenBackground =
                [this] {
                    std::function<void()> callback;
                    {
                        std::lock_guard lock(publishLock_);
                        callback = hiddenBackgroundSessions_;
                    }
                    if (!callback) return false;
                    callback();
                    return true;
                },
            .adapterSessions = &externalSessions_,
        },
        now);
}

}  // namespace vazadar
