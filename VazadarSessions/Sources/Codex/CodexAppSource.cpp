#include "VazadarSessions/Sources/Codex/CodexAppSource.hpp"

#include <algorithm>
#include <cstdlib>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexEngineProbe.hpp"
#include "VazadarSessions/Sources/Codex/CodexSessionFiles.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadList.hpp"

namespace vazadar {

namespace {

std::filesystem::path canonicalOr(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved;
}

// A user thread of a client whose threads are shown.
bool isWatchedUserThread(const CodexThreadKind& kind, const std::optional<std::string>& originator) {
    return kind.isFirstParty(originator);
}

}  // namespace

std::filesystem::path CodexAppSource::Options::defaultHome() {
    const char* value = std::getenv("CODEX_HOME");
    if (value && *value) return std::filesystem::path(value);
    return AppPaths::home() / ".codex";
}

CodexAppSource::Options CodexAppSource::Options::makeDefault() {
    Options options;
    options.home = defaultHome();
    return withDefaultClosures(std::move(options));
}

CodexAppSource::Options CodexAppSource::Options::withDefaultClosures(Options options) {
    if (!options.engineStatus) {
        auto probe = std::make_shared<CodexEngineProbe>();
        options.engineStatus = [probe] { return probe->status(); };
    }
    if (!options.now) options.now = [] { return Date::now(); };
    if (!options.uptime) options.uptime = [] { return monotonicSeconds(); };
    return options;
}

std::shared_ptr<CodexAppSource> CodexAppSource::create(Options options, std::function<void(const Output&)> onChange) {
    return std::shared_ptr<CodexAppSource>(new CodexAppSource(std::move(options), std::move(onChange)));
}

CodexAppSource::CodexAppSource(Options options, std::function<void(const Output&)> onChange)
    : options_(Options::withDefaultClosures(std::move(options))),
      onChange_(std::move(onChange)),
      queue_(std::make_shared<SerialQueue>(options_.labelPrefix + ".app.sessions.codex")),
      store_(options_.home),
      sessionsDir_(canonicalOr(options_.home / "sessions")),
      hooksInstalled_(options_.hooksInstalled) {}

CodexAppSource::~CodexAppSource() {
    queue_->sync([this] {
        stream_.reset();
        for (auto& timer : timers_) timer->cancel();
    });
    queue_->stop();
}

void CodexAppSource::post(void (CodexAppSource::*work)()) {
    queue_->async([weak = weak_from_this(), work] {
        if (auto self = weak.lock()) ((*self).*work)();
    });
}

void CodexAppSource::start() {
    post(&CodexAppSource::startSequence);
}

void CodexAppSource::startSequence() {
    VAZADAR_DCHECK_ON(queue_);
    if (running_) return;
    running_ = true;
    Date now = options_.now();
    engine_ = options_.engineStatus();
    if (engine_.running) lastRunningAt_ = now;
    refreshStore(now);
    discoverRollouts(now);
    startEventStream();
    timers_ = {makeTimer(options_.pollInterval, &CodexAppSource::pollTick),
               makeTimer(options_.storeInterval, &CodexAppSource::storeTick)};
    publish();
}

void CodexAppSource::stop() {
    queue_->sync([this] { reset(); });
}

void CodexAppSource::reset() {
    VAZADAR_DCHECK_ON(queue_);
    running_ = false;
    for (auto& timer : timers_) timer->cancel();
    timers_.clear();
    stream_.reset();
    tails_.clear();
    dormant_.clear();
    threads_.clear();
    rows_.clear();
    indexNames_.clear();
    sideSignatures_.clear();
    nativeLoadedThreadIDs_.clear();
    nativeWaitingThreadIDs_.clear();
    imported_.clear();
    pendingPaths_.clear();
    pendingNew_.clear();
    pendingHooks_.clear();
    lastOutput_.reset();
    lastRunningAt_.reset();
    unhookedTurnSince_.reset();
    lastDiscoveryUptime_ = -std::numeric_limits<double>::infinity();
}

CodexAppSource::WorkCounts CodexAppSource::workCounts() const {
    return queue_->sync([this] { return workCounts_; });
}

std::shared_ptr<QueueTimer> CodexAppSource::makeTimer(double interval, void (CodexAppSource::*handler)()) {
    return queue_->repeating(interval, [weak = weak_from_this(), handler] {
        auto self = weak.lock();
        if (self && self->running_) ((*self).*handler)();
    });
}

void CodexAppSource::pollTick() {
    VAZADAR_DCHECK_ON(queue_);
    Date now = options_.now();
    engine_ = options_.engineStatus();
    if (engine_.running) lastRunningAt_ = now;
    if (!stream_) {
        startEventStream();
        // Files that appeared before the stream could start sent no events.
        if (stream_) lastDiscoveryUptime_ = -std::numeric_limits<double>::infinity();
    }
    if (options_.uptime() - lastDiscoveryUptime_ >= options_.discoveryInterval) discoverRollouts(now);
    std::vector<std::string> paths;
    for (const auto& [path, tail] : tails_) paths.push_back(path);
    paths.insert(paths.end(), pendingNew_.begin(), pendingNew_.end());
    for (const auto& path : paths) readTail(path, now);
    publish();
}

void CodexAppSource::storeTick() {
    VAZADAR_DCHECK_ON(queue_);
    refreshStore(options_.now());
    publish();
}

void CodexAppSource::startEventStream() {
    VAZADAR_DCHECK_ON(queue_);
    if (!options_.useFSEvents || stream_) return;
    std::error_code error;
    if (!std::filesystem::is_directory(sessionsDir_, error)) return;
    FileWatcher::Options watcherOptions;
    watcherOptions.latency = options_.fsEventsLatency;
    auto watcher = std::make_unique<FileWatcher>(
        *queue_,
        [weak = weak_from_this()](std::vector<FileEvent> events) {
            if (auto self = weak.lock()) self->enqueueChangedPaths(events);
        },
        watcherOptions);
    FileWatchOptions watch;
    watch.recursive = true;
    if (!watcher->watch(sessionsDir_, watch)) return;
    stream_ = std::move(watcher);
}

// Store and classification.

bool CodexAppSource::sideFileChanged(const std::string& name) {
    auto signature = store_.signature(name);
    auto known = sideSignatures_.find(name);
    bool changed = known == sideSignatures_.end() || known->second != signature;
    sideSignatures_[name] = signature;
    return changed;
}

void CodexAppSource::refreshStore(Date now) {
    VAZADAR_DCHECK_ON(queue_);
    if (sideFileChanged("session_index.jsonl")) indexNames_ = readCodexSessionIndex(options_.home);
    if (sideFileChanged("external_agent_session_imports.json")) imported_ = readCodexSessionImports(options_.home);
    if (auto fetched = store_.threads(now.addingTimeInterval(-options_.recencyWindow))) {
        std::map<std::string, CodexThreadRow> rows;
        for (auto& row : *fetched) {
            if (row.rolloutPath) {
                std::error_code error;
                auto resolved = std::filesystem::canonical(*row.rolloutPath, error);
                if (!error) row.rolloutPath = resolved.string();
            }
            rows[row.id] = std::move(row);
        }
        for (auto& [id, row] : rows_)
            if (!rows.contains(id) && threads_.contains(id)) rows.emplace(id, std::move(row));
        rows_ = std::move(rows);
    }
    std::string root = sessionsDir_.lexically_normal().string() + "/";
    for (const auto& [id, row] : rows_) {
        if (auto state = threads_.find(id); state != threads_.end()) {
            CodexThreadState& t = state->second;
            t.dbName = row.name;
            t.dbTitle = row.title;
            t.dbCwd = row.cwd;
            t.dbModel = row.model;
            t.dbOriginator = row.originator;
            t.dbKind = row.kind;
            t.dbRecencyAt = row.recencyAt;
        }
        if (row.archived || !row.rolloutPath || tails_.contains(*row.rolloutPath)) continue;
        std::filesystem::path candidate = std::filesystem::path(*row.rolloutPath).lexically_normal();
        std::string name = candidate.filename().string();
        if (!candidate.string().starts_with(root) || !name.starts_with("rollout-") || !name.ends_with(".jsonl")) continue;
        auto verdict = classifyThread(id).kind;
        if (verdict == CodexThreadDisposition::Kind::tracked || verdict == CodexThreadDisposition::Kind::child)
            readTail(*row.rolloutPath, now);
    }
    for (const auto& [id, name] : indexNames_)
        if (auto state = threads_.find(id); state != threads_.end()) state->second.indexName = name;
    pruneStale(now);
}

CodexThreadDisposition CodexAppSource::classifyThread(const std::string& id) const {
    if (imported_.contains(id)) return CodexThreadDisposition::ignored();
    std::optional<CodexThreadKind> kind;
    std::optional<std::string> originator;
    auto row = rows_.find(id);
    auto state = threads_.find(id);
    if (state != threads_.end() && state->second.meta) {
        kind = state->second.meta->kind;
        originator = state->second.meta->originator;
        if (!originator && row != rows_.end()) originator = row->second.originator;
    } else if (row != rows_.end()) {
        kind = row->second.kind;
        originator = row->second.originator;
    } else {
        return CodexThreadDisposition::undecided();
    }
    if (kind->user()) {
        if (nativeLoadedThreadIDs_.contains(id)) return CodexThreadDisposition::tracked();
        return isWatchedUserThread(*kind, originator) ? CodexThreadDisposition::tracked() : CodexThreadDisposition::ignored();
    }
    if (const auto* sub = std::get_if<CodexThreadKind::Subagent>(&kind->value)) {
        if (sub->parentID) return CodexThreadDisposition::child(*sub->parentID);
        return CodexThreadDisposition::ignored();
    }
    return CodexThreadDisposition::ignored();
}

void CodexAppSource::ensureThread(const std::string& id, Date now) {
    if (threads_.contains(id)) return;
    CodexThreadState state(id, now);
    state.nativeEngineObserved = nativeLoadedThreadIDs_.contains(id);
    if (auto row = rows_.find(id); row != rows_.end()) {
        state.dbName = row->second.name;
        state.dbTitle = row->second.title;
        state.dbCwd = row->second.cwd;
        state.dbModel = row->second.model;
        state.dbOriginator = row->second.originator;
        state.dbKind = row->second.kind;
        state.dbRecencyAt = row->second.recencyAt;
    }
    if (auto name = indexNames_.find(id); name != indexNames_.end()) state.indexName = name->second;
    threads_.emplace(id, std::move(state));
}

// Hooks and native facts.

void CodexAppSource::setHooksInstalled(bool installed) {
    queue_->async([weak = weak_from_this(), installed] {
        auto self = weak.lock();
        if (!self || self->hooksInstalled_ == installed) return;
        self->hooksInstalled_ = installed;
        self->unhookedTurnSince_.reset();
        for (auto& [id, thread] : self->threads_) {
            thread.hookCheckAt.reset();
            thread.missedPromptHook = false;
        }
        self->publish();
    });
}

void CodexAppSource::receiveHook(HookEvent event) {
    queue_->async([weak = weak_from_this(), event = std::move(event)] {
        auto self = weak.lock();
        if (!self || !self->running_) return;
        if (event.name.rawValue == "UserPromptSubmit") self->unhookedTurnSince_.reset();
        self->applyHook(event, self->options_.now(), true);
        self->publish();
    });
}

void CodexAppSource::applyHook(const HookEvent& event, Date now, bool queueIfUndecided) {
    VAZADAR_DCHECK_ON(queue_);
    auto verdict = classifyThread(event.sessionID);
    if (verdict.kind == CodexThreadDisposition::Kind::undecided && queueIfUndecided) {
        if (pendingHooks_.size() >= pendingHookLimit) return;
        bool first = pendingHooks_.empty();
        pendingHooks_.push_back(event);
        if (first) {
            queue_->asyncAfter(options_.hookDrainDelay, [weak = weak_from_this()] {
                if (auto self = weak.lock()) self->drainPendingHooks();
            });
        }
        return;
    }
    if (verdict.kind != CodexThreadDisposition::Kind::tracked) return;
    ensureThread(event.sessionID, now);
    Date at = event.receivedAt < now ? event.receivedAt : now;
    threads_.at(event.sessionID).applyHook(event, at);
}

void CodexAppSource::drainPendingHooks() {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_) return;
    Date now = options_.now();
    discoverRollouts(now);
    startEventStream();
    auto events = std::move(pendingHooks_);
    pendingHooks_.clear();
    for (const auto& event : events) applyHook(event, now, false);
    publish();
}

void CodexAppSource::clearDone(std::string threadID) {
    queue_->async([weak = weak_from_this(), threadID = std::move(threadID)] {
        auto self = weak.lock();
        if (!self || !self->running_) return;
        auto found = self->threads_.find(threadID);
        if (found == self->threads_.end()) return;
        found->second.doneAt.reset();
        self->publish();
    });
}

void CodexAppSource::setNativeWaitingThreadIDs(std::set<std::string> ids) {
    queue_->async([weak = weak_from_this(), ids = std::move(ids)]() mutable {
        auto self = weak.lock();
        if (!self || !self->running_) return;
        self->nativeWaitingThreadIDs_ = std::move(ids);
        self->publish();
    });
}

void CodexAppSource::setNativeLoadedThreadIDs(std::set<std::string> ids) {
    queue_->async([weak = weak_from_this(), ids = std::move(ids)]() mutable {
        auto self = weak.lock();
        if (self && self->running_) self->applyNativeLoaded(std::move(ids));
    });
}

void CodexAppSource::applyNativeLoaded(std::set<std::string> ids) {
    VAZADAR_DCHECK_ON(queue_);
    std::set<std::string> added;
    for (const auto& id : ids)
        if (!nativeLoadedThreadIDs_.contains(id)) added.insert(id);
    std::vector<std::string> reread;
    for (const auto& [path, tail] : tails_) {
        if (!tail.threadID || !added.contains(*tail.threadID)) continue;
        if (!threads_.contains(*tail.threadID) || classifyThread(*tail.threadID).kind == CodexThreadDisposition::Kind::ignored)
            reread.push_back(path);
    }
    nativeLoadedThreadIDs_ = std::move(ids);
    for (const auto& id : nativeLoadedThreadIDs_)
        if (auto state = threads_.find(id); state != threads_.end()) state->second.nativeEngineObserved = true;
    for (const auto& path : reread) {
        auto tail = tails_.find(path);
        if (tail == tails_.end()) continue;
        if (tail->second.threadID) {
            if (auto state = threads_.find(*tail->second.threadID); state != threads_.end()) state->second.resetTranscript();
        }
        tails_.erase(tail);
        readTail(path, options_.now());
    }
    if (std::any_of(added.begin(), added.end(), [&](const std::string& id) { return !threads_.contains(id); }))
        discoverRollouts(options_.now());
    publish();
}

// Upkeep and publication.

void CodexAppSource::pruneStale(Date now) {
    VAZADAR_DCHECK_ON(queue_);
    Date cutoff = now.addingTimeInterval(-options_.recencyWindow);
    std::set<std::string> stale;
    for (const auto& [id, t] : threads_) {
        if (t.recency() < cutoff && !t.turnOpen && t.openTools.empty() && !t.hookPermission &&
            !nativeWaitingThreadIDs_.contains(id))
            stale.insert(id);
    }
    if (stale.empty()) return;
    for (auto it = tails_.begin(); it != tails_.end();) {
        if (it->second.threadID && stale.contains(*it->second.threadID)) {
            if (dormant_.size() < dormantLimit) dormant_[it->first] = Dormant{it->second.inode, it->second.offset};
            it = tails_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& id : stale) threads_.erase(id);
}

void CodexAppSource::checkUnhookedTurns(Date now) {
    VAZADAR_DCHECK_ON(queue_);
    if (!hooksInstalled_) return;
    for (auto& [id, t] : threads_) {
        if (!t.hookCheckAt || now.timeIntervalSince(*t.hookCheckAt) < unhookedTurnDelay) continue;
        Date check = *t.hookCheckAt;
        t.hookCheckAt.reset();
        t.missedPromptHook = true;
        if (classifyThread(id).kind == CodexThreadDisposition::Kind::tracked && !unhookedTurnSince_)
            unhookedTurnSince_ = check;
    }
}

std::vector<CodexThreadState> CodexAppSource::presentedThreads(Date now) const {
    CodexThreadListInput input{threads_,
                               rows_,
                               engine_,
                               lastRunningAt_,
                               nativeLoadedThreadIDs_,
                               nativeWaitingThreadIDs_,
                               options_.recencyWindow,
                               options_.offlineGrace,
                               options_.maxThreads,
                               options_.childStaleAfter,
                               [this](const std::string& id) { return classifyThread(id); }};
    return presentedCodexThreads(input, now);
}

void CodexAppSource::publish() {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_) return;
    Date now = options_.now();
    checkUnhookedTurns(now);
    Output output{presentedThreads(now), engine_, unhookedTurnSince_};
    if (lastOutput_ && *lastOutput_ == output) return;
    lastOutput_ = output;
    onChange_(output);
}

}  // namespace vazadar
