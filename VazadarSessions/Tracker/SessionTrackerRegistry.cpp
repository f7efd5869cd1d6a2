// Local Claude Code sessions from the session registry, the agents reconciler and the Claude
// desktop metadata: the readers run on their own queues and their results are merged here on
// the state queue.
#include <algorithm>

#include "VazadarSessions/Layout/AgentsReconciler.hpp"
#include "VazadarSessions/Records/RegistryWatcher.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

namespace {

// A process that started more than this long after the row's start owns a reused pid.
constexpr double pidReuseTolerance = 5;

SessionKey localClaudeKey(const std::string& sessionID) { return SessionKey{AgentKind::claudeCode, "local", sessionID}; }

}  // namespace

// Sources.

void SessionTracker::startClaudeSources(const SessionTrackingConfiguration& configuration, int64_t generation) {
    std::weak_ptr<SessionTracker> weak = weak_from_this();

    auto watcher = std::make_shared<RegistryWatcher>(
        env_.registryDirectory, env_.rescanInterval,
        [weak, generation](const RegistryScan& scan) { relayRegistryScan(weak, generation, scan); });
    if (env_.processStart) watcher->setProcessStart(env_.processStart);

    std::shared_ptr<AgentsReconciler> reconciler;
    if (configuration.claudeCLI && env_.makeAgentsRunner) {
        reconciler = AgentsReconciler::make(env_.makeAgentsRunner(*configuration.claudeCLI), env_.reconcileInterval,
                                            [weak, generation](AgentsReconciler::Result result) {
                                                auto self = weak.lock();
                                                if (!self) return;
                                                self->postWeak(weak, [generation, result = std::move(result)](SessionTracker& t) {
                                                    t.applyReconcilerResult(result, generation);
                                                });
                                            });
    }

    std::shared_ptr<SerialQueue> desktopQueue;
    std::shared_ptr<QueueTimer> desktopTimer;
    if (env_.desktopSessionsDirectory) {
        desktopQueue = std::make_shared<SerialQueue>(env_.labelPrefix + ".app.sessions.desktop");
        // The reader belongs to the timer's closures, so it lives as long as a read can run.
        auto reader = std::make_shared<DesktopMetadataReader>(*env_.desktopSessionsDirectory);
        auto read = [weak, reader, generation] { readDesktopMetadata(weak, *reader, generation); };
        desktopTimer = desktopQueue->repeating(env_.desktopScanInterval, read);
        // The first read runs at once, unless the timer was cancelled before it came up.
        desktopQueue->async([read, timer = std::weak_ptr<QueueTimer>(desktopTimer)] {
            auto live = timer.lock();
            if (live && !live->isCancelled()) read();
        });
    }

    {
        std::lock_guard lock(publishLock_);
        registryWatcher_ = watcher;
        reconciler_ = reconciler;
        desktopQueue_ = desktopQueue;
        desktopTimer_ = desktopTimer;
    }
    watcher->start();
    if (reconciler) reconciler->start();
}

void SessionTracker::stopClaudeCodeWatchers() {
    std::shared_ptr<RegistryWatcher> watcher;
    std::shared_ptr<AgentsReconciler> reconciler;
    std::shared_ptr<SerialQueue> desktopQueue;
    std::shared_ptr<QueueTimer> desktopTimer;
    {
        std::lock_guard lock(publishLock_);
        watcher.swap(registryWatcher_);
        reconciler.swap(reconciler_);
        desktopQueue.swap(desktopQueue_);
        desktopTimer.swap(desktopTimer_);
    }
    if (watcher) watcher->stop();
    if (reconciler) reconciler->stop();
    if (desktopTimer) desktopTimer->cancel();
    // Dropping the desktop queue joins its thread; a read in progress finishes first and its
    // result is dropped by the generation check.
}

SessionTracker::ClaudeSourcesState SessionTracker::claudeSourcesState() const {
    std::lock_guard lock(publishLock_);
    return ClaudeSourcesState{registryWatcher_ != nullptr, reconciler_ != nullptr, desktopTimer_ != nullptr};
}

void SessionTracker::relayRegistryScan(const std::weak_ptr<SessionTracker>& weak, int64_t generation, const RegistryScan& scan) {
    auto self = weak.lock();
    if (!self) return;
    self->postWeak(weak, [generation, scan](SessionTracker& t) { t.applyRegistryScan(scan, generation); });
}

void SessionTracker::readDesktopMetadata(const std::weak_ptr<SessionTracker>& weak, DesktopMetadataReader& reader,
                                         int64_t generation) {
    if (weak.expired()) return;
    std::vector<DesktopSessionMeta> metas = reader.readAll();
    auto self = weak.lock();
    if (!self) return;
    self->postWeak(weak, [generation, metas = std::move(metas)](SessionTracker& t) mutable {
        t.applyDesktopMetadataScan(std::move(metas), generation);
    });
}

// Rules shared by the merges.

bool SessionTracker::claudeMergeIsCurrent(int64_t generation) const {
    return generation == generation_ && enabled_.contains(AgentKind::claudeCode);
}

bool SessionTracker::rowIsAlive(const RegistryRow& row) const {
    if (!row.pid) return true;
    bool alive = env_.isAlive ? env_.isAlive(*row.pid) : defaultProcessIsAlive(*row.pid);
    if (!alive) return false;
    if (row.startedAt && env_.processStart) {
        if (auto started = env_.processStart(*row.pid); started && started->timeIntervalSince(*row.startedAt) > pidReuseTolerance)
            return false;
    }
    return true;
}

// A tombstoned session comes back only under a new, known process id.
bool SessionTracker::passesTombstone(const SessionKey& key, const RegistryRow& row) {
    auto tomb = tombstones_.find(key);
    if (tomb == tombstones_.end()) return true;
    if (!tomb->second.pid || !row.pid || *tomb->second.pid == *row.pid) return false;
    tombstones_.erase(tomb);
    return true;
}

void SessionTracker::checkContinuityPin(const SessionRecord& record, const RegistryRow& row) {
    if (!record.identityID || !record.registryStatus) return;
    if (row.status && *row.status == *record.registryStatus) return;
    continuityPinned_.erase(SessionKey{record.key.agent, record.key.host, *record.identityID});
}

// New sessions get their desktop titles at once; these reads run on the state queue, so they
// are spaced out and the desktop timer catches up on a skipped one.
void SessionTracker::readDesktopMetadataOnce() {
    if (!env_.desktopSessionsDirectory) return;
    double now = env_.uptime();
    if (now >= lastOneShotDesktopRead_ && now - lastOneShotDesktopRead_ < oneShotDesktopReadSpacing) return;
    lastOneShotDesktopRead_ = now;
    DesktopMetadataReader fresh(*env_.desktopSessionsDirectory);
    desktopMeta_ = fresh.readAll();
}

// Merges.

void SessionTracker::applyRegistryScan(const RegistryScan& scan, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!claudeMergeIsCurrent(generation)) return;
    Date now = env_.now();

    if (scan.directoryReadable) {
        std::map<std::string, RegistryRow> files = scan.rows;
        for (const auto& name : scan.unreadable)
            if (auto last = registryFiles_.find(name); last != registryFiles_.end()) files.insert_or_assign(name, last->second);
        stateDiagnostics_.registryParseFailures += static_cast<int>(scan.unreadable.size());
        registryFiles_ = std::move(files);
    }

    // Live rows by session id; among duplicates the later status time wins, the first on a tie.
    std::map<std::string, RegistryRow> live;
    for (const auto& [name, row] : registryFiles_) {
        if (!rowIsAlive(row)) continue;
        auto [it, inserted] = live.try_emplace(row.sessionID, row);
        if (inserted) continue;
        Date held = it->second.statusUpdatedAt.value_or(Date::distantPast());
        if (row.statusUpdatedAt.value_or(Date::distantPast()) > held) it->second = row;
    }

    bool newcomer = std::any_of(live.begin(), live.end(), [&](const auto& entry) {
        SessionKey key = localClaudeKey(entry.first);
        return !records_.contains(key) && !superseded_.contains(key) && !tombstones_.contains(key);
    });
    if (newcomer) readDesktopMetadataOnce();

    std::vector<SessionKey> gone;
    for (const auto& [key, record] : records_)
        if (key.host == "local" && record.inRegistry && !live.contains(key.id)) gone.push_back(key);
    for (const auto& key : gone) endSession(key, now);

    for (const auto& [sessionID, row] : live) {
        SessionKey key = localClaudeKey(sessionID);
        if (superseded_.contains(key) || !passesTombstone(key, row)) continue;
        auto found = records_.find(key);
        SessionRecord record = found != records_.end() ? found->second : makeRecord(key, now);
        record.inRegistry = true;
        checkContinuityPin(record, row);
        record.applyRegistry(row, true, now);
        records_.insert_or_assign(key, std::move(record));
        applyDesktopMetadata(key);
    }
    schedulePublish();
}

void SessionTracker::applyReconcilerResult(const std::expected<std::vector<RegistryRow>, ReconcilerError>& result,
                                           int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!claudeMergeIsCurrent(generation)) return;
    if (!result) {
        ++stateDiagnostics_.reconcilerFailures;
        schedulePublish();
        return;
    }
    Date now = env_.now();

    std::vector<RegistryRow> accepted;
    std::set<std::string> acceptedIDs;
    for (const auto& row : *result) {
        SessionKey key = localClaudeKey(row.sessionID);
        if (!rowIsAlive(row) || superseded_.contains(key) || !passesTombstone(key, row)) continue;
        accepted.push_back(row);
        acceptedIDs.insert(row.sessionID);
    }

    std::vector<SessionKey> dropped;
    for (const auto& [key, record] : records_)
        if (key.host == "local" && record.inReconciler && !acceptedIDs.contains(key.id)) dropped.push_back(key);
    for (const auto& key : dropped) {
        auto found = records_.find(key);
        if (found == records_.end()) continue;
        if (found->second.inRegistry) found->second.inReconciler = false;
        else endSession(key, now);
    }

    bool newcomer = std::any_of(accepted.begin(), accepted.end(),
                                [&](const RegistryRow& row) { return !records_.contains(localClaudeKey(row.sessionID)); });
    if (newcomer) readDesktopMetadataOnce();

    for (const auto& row : accepted) {
        SessionKey key = localClaudeKey(row.sessionID);
        auto found = records_.find(key);
        SessionRecord record = found != records_.end() ? found->second : makeRecord(key, now);
        record.inReconciler = true;
        if (!record.inRegistry) checkContinuityPin(record, row);
        record.applyRegistry(row, !record.inRegistry, now);
        records_.insert_or_assign(key, std::move(record));
        applyDesktopMetadata(key);
    }
    schedulePublish();
}

void SessionTracker::applyDesktopMetadataScan(std::vector<DesktopSessionMeta> metas, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!claudeMergeIsCurrent(generation)) return;
    desktopMeta_ = std::move(metas);
    std::vector<SessionKey> keys;
    for (const auto& [key, _] : records_) keys.push_back(key);
    for (const auto& key : keys) applyDesktopMetadata(key);
    schedulePublish();
}

}  // namespace vazadar
