#include "VazadarSessions/Sources/ClaudeCode/ClaudeCodeSource.hpp"

#include <algorithm>
#include <set>
#include <span>

#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"

namespace vazadar {

namespace {

// A process that started more than this long after the row's start owns a reused pid.
constexpr double pidReuseTolerance = 5;

SessionKey localClaudeKey(const std::string& sessionID) { return SessionKey{AgentKind::claudeCode, "local", sessionID}; }

}  // namespace

TrackerSourceFactory ClaudeCodeSource::factory() {
    return [](const TrackerSourceContext& context) -> std::shared_ptr<TrackerSource> {
        return make(*context.environment, context);
    };
}

std::shared_ptr<ClaudeCodeSource> ClaudeCodeSource::make(const SessionTrackerEnvironment& environment,
                                                         const TrackerSourceContext& context) {
    auto source = std::make_shared<ClaudeCodeSource>(environment, context);
    source->startReaders();
    return source;
}

SessionTrackerEnvironment ClaudeCodeSource::ownEnvironment(SessionTrackerEnvironment environment) {
    environment.sourceFactories.clear();
    environment.makeAdapterSource = nullptr;
    environment.hookDecoders.clear();
    if (!environment.claudeDesktopIsRunning) environment.claudeDesktopIsRunning = [] { return false; };
    return environment;
}

ClaudeCodeSource::ClaudeCodeSource(const SessionTrackerEnvironment& environment, const TrackerSourceContext& context)
    : context_(context),
      stateQueue_(context.stateQueue),
      host_(*context.host),
      env_(ownEnvironment(environment)),
      subagents_(stateQueue_, env_.claudeConfigDirectory, env_.timings, env_.now),
      transcripts_(stateQueue_, env_.claudeConfigDirectory,
                   [this](const SessionKey& key, double delay) {
                       std::weak_ptr<ClaudeCodeSource> weak = weak_from_this();
                       context_.schedule(delay, [weak, key] {
                           if (auto self = weak.lock()) self->performScheduledTranscriptRead(key);
                       });
                   }),
      desktop_(stateQueue_, host_,
               ClaudeDesktopIdentity::Settings{env_.desktopSessionsDirectory, env_.claudeDesktopIsRunning, env_.now, env_.uptime,
                                               env_.processArguments}) {
    context_.environment = nullptr;  // the tracker's, not kept
}

void ClaudeCodeSource::startReaders() {
    ClaudeSessionReaders::Settings settings;
    settings.registryDirectory = env_.registryDirectory;
    settings.desktopSessionsDirectory = env_.desktopSessionsDirectory;
    settings.processStart = env_.processStart;
    if (context_.configuration.claudeCLI && env_.makeAgentsRunner)
        settings.agentsRunner = env_.makeAgentsRunner(*context_.configuration.claudeCLI);
    settings.rescanInterval = env_.rescanInterval;
    settings.reconcileInterval = env_.reconcileInterval;
    settings.desktopScanInterval = env_.desktopScanInterval;
    settings.labelPrefix = env_.labelPrefix;

    std::weak_ptr<ClaudeCodeSource> weak = weak_from_this();
    auto post = context_.post;
    int64_t generation = context_.generation;
    ClaudeSessionReaders::Handlers handlers;
    handlers.registryScan = [weak, post, generation](const RegistryScan& scan) {
        post([weak, scan, generation] {
            if (auto self = weak.lock()) self->applyRegistryScan(scan, generation);
        });
    };
    handlers.reconcilerResult = [weak, post, generation](AgentsReconciler::Result result) {
        post([weak, result = std::move(result), generation] {
            if (auto self = weak.lock()) self->applyReconcilerResult(result, generation);
        });
    };
    handlers.desktopMetadata = [weak, post, generation](std::vector<DesktopSessionMeta> metas) {
        post([weak, metas = std::move(metas), generation]() mutable {
            if (auto self = weak.lock()) self->applyDesktopMetadataScan(std::move(metas), generation);
        });
    };
    handlers.desktopWanted = [weak] { return !weak.expired(); };
    readers_.start(settings, std::move(handlers));
}

void ClaudeCodeSource::stop() { readers_.stop(); }

// Hook events.

bool ClaudeCodeSource::acceptsHookEvent(const HookEvent& event) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return !desktop_.isSuperseded(SessionKey{event.agent, event.host, event.sessionID});
}

SessionRecord ClaudeCodeSource::recordFor(const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto& records = host_.records();
    auto found = records.find(key);
    return found != records.end() ? found->second : subagents_.makeRecord(key, now);
}

void ClaudeCodeSource::noteHookEvent(const HookEvent& event) {
    VAZADAR_DCHECK_ON(stateQueue_);
    SessionKey key{AgentKind::claudeCode, event.host, event.sessionID};
    const std::string& name = event.name.rawValue;
    if (auto tomb = tombstones_.find(key); tomb != tombstones_.end()) {
        if (name != "SessionStart" && name != "UserPromptSubmit") return;
        tombstones_.erase(tomb);
    }
    auto& records = host_.records();
    if (!records.contains(key) && event.host == "local") desktop_.readOnce();
    SessionRecord record = recordFor(key, event.receivedAt);
    if (event.host != "local") record.remoteDisconnected = host_.isRemoteHostDown(event.host);

    std::optional<std::string> runID;
    if (name == "SubagentStart" && event.agentID) runID = subagents_.noteSubagentStart(key, *event.agentID);
    if (name == "Stop") subagents_.scan(record, event.receivedAt, host_);
    if (name != "SessionStart" && record.identityID) desktop_.releaseContinuityPin(SessionKey{key.agent, key.host, *record.identityID});

    record.apply(event);

    if (runID && event.agentID) {
        if (auto sub = record.subagents.find(*event.agentID); sub != record.subagents.end()) {
            sub->second.workflowRunID = runID;
            sub->second.isWorkflow = true;
        }
    }
    transcripts_.noteEvent(event, record);
    bool ended = record.ended;
    records[key] = std::move(record);
    if (ended) host_.endSession(key, event.receivedAt);
    else desktop_.refresh(key);
    host_.schedulePublish();
}

void ClaudeCodeSource::performScheduledTranscriptRead(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto& records = host_.records();
    auto found = records.find(key);
    SessionRecord* record = found != records.end() ? &found->second : nullptr;
    bool reads = record && !record->ended;
    transcripts_.performScheduledRead(record, key, env_.now());
    if (reads) host_.schedulePublish();
}

// Record upkeep.

void ClaudeCodeSource::tick(Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    for (auto it = tombstones_.begin(); it != tombstones_.end();) {
        if (now.timeIntervalSince(it->second.at) < tombstoneLifetime) ++it;
        else it = tombstones_.erase(it);
    }
    desktop_.sweep(now);
}

void ClaudeCodeSource::refreshSubagents(SessionRecord& record, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    subagents_.scan(record, now, host_);
}

bool ClaudeCodeSource::sessionEnding(const SessionKey& key, const SessionRecord* record, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    bool pending = desktop_.noteEnding(key, record, now);
    tombstones_[key] = Tombstone{now, record ? record->pid : std::nullopt};
    transcripts_.forget(key);
    subagents_.forget(key);
    return pending;
}

// Snapshots.

void ClaudeCodeSource::prepareSnapshots(Date now, std::map<SessionKey, SessionKey>& helperParents) {
    VAZADAR_DCHECK_ON(stateQueue_);
    desktop_.sweep(now);
    auto& records = host_.records();
    std::set<std::string> forkParents;
    for (const auto& [_, r] : records)
        if (r.forkParentSessionID) forkParents.insert(*r.forkParentSessionID);
    std::vector<const SessionRecord*> established;
    for (const auto& [_, r] : records) {
        if (r.key.agent != AgentKind::claudeCode || r.forkParentSessionID) continue;
        if (r.inRegistry || r.inReconciler || r.hostSessionID || r.desktopSessionID || transcripts_.hasTranscript(r.key) ||
            (r.key.host == "local" && forkParents.contains(r.key.id)))
            established.push_back(&r);
    }
    std::map<SessionKey, SessionKey> found;
    ParentProcessLookup parentPID = env_.parentPID ? ParentProcessLookup(env_.parentPID) : ParentProcessLookup();
    for (const auto& [key, r] : records) {
        if (key.agent != AgentKind::claudeCode) continue;
        if (auto parent = claudeParentSession(r, std::span<const SessionRecord* const>(established), transcripts_.hasTranscript(key),
                                              parentPID))
            found[key] = *parent;
    }
    for (const auto& [helper, parent] : found) {
        SessionRecord& h = records[helper];
        h.parentSessionID = parent.id;
        if (!h.helperName)
            if (auto p = records.find(parent); p != records.end()) h.helperName = soleSubagentToolLabel(p->second);
        helperParents[helper] = parent;
    }
}

void ClaudeCodeSource::decorateSnapshot(const SessionRecord& record, SessionSnapshot& snapshot) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::optional<URL> openURL;
    if (auto url = desktopContinueURL(record.hostSessionID)) openURL = URL::fromString(*url);
    if (!openURL)
        if (auto url = desktopContinueURL(record.desktopSessionID)) openURL = URL::fromString(*url);
    snapshot.openURL = std::move(openURL);
}

std::vector<SubagentSnapshot> ClaudeCodeSource::subagentSnapshots(const SessionRecord& record, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    return subagents_.snapshots(record, now);
}

void ClaudeCodeSource::addSnapshots(std::vector<SessionSnapshot>& snapshots, Date) {
    VAZADAR_DCHECK_ON(stateQueue_);
    desktop_.addPlaceholders(snapshots);
}

void ClaudeCodeSource::addContinuityKeys(GridSessionOrder::KeySet& keys) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    desktop_.addContinuityKeys(keys);
}

void ClaudeCodeSource::pruneCaches() {
    VAZADAR_DCHECK_ON(stateQueue_);
    subagents_.prune(host_.records());
}

void ClaudeCodeSource::addWorkCounts(TrackerWorkCounts& counts) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    transcripts_.addWorkCounts(counts);
}

// Rules shared by the merges.

bool ClaudeCodeSource::mergeIsCurrent(int64_t generation) const {
    return generation == context_.generation && host_.isEnabled(AgentKind::claudeCode);
}

bool ClaudeCodeSource::isUntracked(const SessionKey& key) const {
    return !host_.records().contains(key) && !desktop_.isSuperseded(key) && !tombstones_.contains(key);
}

bool ClaudeCodeSource::rowIsAlive(const RegistryRow& row) const {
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
bool ClaudeCodeSource::passesTombstone(const SessionKey& key, const RegistryRow& row) {
    auto tomb = tombstones_.find(key);
    if (tomb == tombstones_.end()) return true;
    if (!tomb->second.pid || !row.pid || *tomb->second.pid == *row.pid) return false;
    tombstones_.erase(tomb);
    return true;
}

void ClaudeCodeSource::checkContinuityPin(const SessionRecord& record, const RegistryRow& row) {
    if (!record.identityID || !record.registryStatus) return;
    if (row.status && *row.status == *record.registryStatus) return;
    desktop_.releaseContinuityPin(SessionKey{record.key.agent, record.key.host, *record.identityID});
}

// Merges.

void ClaudeCodeSource::applyRegistryScan(const RegistryScan& scan, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!mergeIsCurrent(generation)) return;
    Date now = env_.now();

    if (scan.directoryReadable) {
        std::map<std::string, RegistryRow> files = scan.rows;
        for (const auto& name : scan.unreadable)
            if (auto last = registryFiles_.find(name); last != registryFiles_.end()) files.insert_or_assign(name, last->second);
        host_.stateDiagnostics().registryParseFailures += static_cast<int>(scan.unreadable.size());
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

    bool newcomer = std::any_of(live.begin(), live.end(), [&](const auto& entry) { return isUntracked(localClaudeKey(entry.first)); });
    if (newcomer) desktop_.readOnce();

    auto& records = host_.records();
    std::vector<SessionKey> gone;
    for (const auto& [key, record] : records)
        if (key.agent == AgentKind::claudeCode && key.host == "local" && record.inRegistry && !live.contains(key.id))
            gone.push_back(key);
    for (const auto& key : gone) host_.endSession(key, now);

    for (const auto& [sessionID, row] : live) {
        SessionKey key = localClaudeKey(sessionID);
        if (desktop_.isSuperseded(key) || !passesTombstone(key, row)) continue;
        SessionRecord record = recordFor(key, now);
        record.inRegistry = true;
        checkContinuityPin(record, row);
        record.applyRegistry(row, true, now);
        records.insert_or_assign(key, std::move(record));
        desktop_.refresh(key);
    }
    host_.schedulePublish();
}

void ClaudeCodeSource::applyReconcilerResult(const AgentsReconciler::Result& result, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!mergeIsCurrent(generation)) return;
    if (!result) {
        ++host_.stateDiagnostics().reconcilerFailures;
        host_.schedulePublish();
        return;
    }
    Date now = env_.now();

    std::vector<RegistryRow> accepted;
    std::set<std::string> acceptedIDs;
    for (const auto& row : *result) {
        SessionKey key = localClaudeKey(row.sessionID);
        if (!rowIsAlive(row) || desktop_.isSuperseded(key) || !passesTombstone(key, row)) continue;
        accepted.push_back(row);
        acceptedIDs.insert(row.sessionID);
    }

    auto& records = host_.records();
    std::vector<SessionKey> dropped;
    for (const auto& [key, record] : records)
        if (key.agent == AgentKind::claudeCode && key.host == "local" && record.inReconciler && !acceptedIDs.contains(key.id))
            dropped.push_back(key);
    for (const auto& key : dropped) {
        auto found = records.find(key);
        if (found == records.end()) continue;
        if (found->second.inRegistry) found->second.inReconciler = false;
        else host_.endSession(key, now);
    }

    bool newcomer = std::any_of(accepted.begin(), accepted.end(),
                                [&](const RegistryRow& row) { return !records.contains(localClaudeKey(row.sessionID)); });
    if (newcomer) desktop_.readOnce();

    for (const auto& row : accepted) {
        SessionKey key = localClaudeKey(row.sessionID);
        SessionRecord record = recordFor(key, now);
        record.inReconciler = true;
        if (!record.inRegistry) checkContinuityPin(record, row);
        record.applyRegistry(row, !record.inRegistry, now);
        records.insert_or_assign(key, std::move(record));
        desktop_.refresh(key);
    }
    host_.schedulePublish();
}

void ClaudeCodeSource::applyDesktopMetadataScan(std::vector<DesktopSessionMeta> metas, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!mergeIsCurrent(generation)) return;
    desktop_.setMetadata(std::move(metas));
    std::vector<SessionKey> keys;
    for (const auto& [key, _] : host_.records()) keys.push_back(key);
    for (const auto& key : keys) desktop_.refresh(key);
    host_.schedulePublish();
}

}  // namespace vazadar
