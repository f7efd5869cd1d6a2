#include "VazadarSessions/Sources/KimiCode/KimiCodeSource.hpp"

#include <climits>
#include <cstdlib>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FileWatcher.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarContracts/Session/SessionQualifier.hpp"

namespace vazadar {

namespace fs = std::filesystem;

fs::path KimiCodeSource::Options::homeFromEnvironment(const char* value, const fs::path& userHome) {
    if (value) {
        std::string_view text(value);
        if (text.starts_with('/') && text.size() <= 4096) return fs::path(text);
    }
    return userHome / ".kimi-code";
}

KimiCodeSource::Options KimiCodeSource::Options::makeDefault() {
    return Options(homeFromEnvironment(std::getenv("KIMI_CODE_HOME"), AppPaths::home()));
}

std::shared_ptr<KimiCodeSource> KimiCodeSource::create(Options options, std::function<void(const Output&)> onChange) {
    return std::shared_ptr<KimiCodeSource>(new KimiCodeSource(std::move(options), std::move(onChange)));
}

namespace {
fs::path resolvedOrSame(const fs::path& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer)) return fs::path(buffer);
    return path;
}
}  // namespace

KimiCodeSource::KimiCodeSource(Options options, std::function<void(const Output&)> onChange)
    : options_(std::move(options)),
      onChange_(std::move(onChange)),
      queue_(std::make_shared<SerialQueue>(options_.labelPrefix + ".app.sessions.kimi-code")),
      watchRoot_(resolvedOrSame(options_.root)),
      serverManager_(options_.serverManager ? options_.serverManager
                                            : std::make_shared<KimiCodeServerManager>(options_.root, options_.now)),
      store_(options_.root, std::make_shared<KimiCodeStore::Cache>()) {}

KimiCodeSource::~KimiCodeSource() {
    if (timer_) timer_->cancel();
    watcher_.reset();
    for (auto& [owner, client] : serverClients_) client->stop();
}

void KimiCodeSource::start() {
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->startOnQueue();
    });
}

void KimiCodeSource::stop() {
    if (queue_->isCurrent()) return stopOnQueue();
    queue_->sync([this] { stopOnQueue(); });
}

void KimiCodeSource::startOnQueue() {
    VAZADAR_DCHECK_ON(queue_);
    if (running_) return;
    running_ = true;
    refresh();
    timer_ = queue_->repeating(options_.pollInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->refresh();
    });
    startFileEvents();
}

void KimiCodeSource::stopOnQueue() {
    VAZADAR_DCHECK_ON(queue_);
    running_ = false;
    if (timer_) timer_->cancel();
    timer_.reset();
    watcher_.reset();
    for (auto& [owner, client] : serverClients_) client->stop();
    serverClients_.clear();
    serverCompatibility_.clear();
    serverRetryAt_.clear();
    serverRetryDelay_.clear();
    clearServerSessions(std::nullopt);
    announcedOwners_.clear();
    sessionRegistry_ = KimiServerSessionRegistry();
    serverPendingApprovals_.clear();
    serverPendingQuestions_.clear();
    ambiguousSessions_.clear();
    attemptedInteractions_.clear();
    attemptedInteractionOrder_.clear();
    serverStatus_ = KimiServerStatus::noServer;
    store_ = KimiCodeStore(options_.root, std::make_shared<KimiCodeStore::Cache>());
    rows_.clear();
    readable_ = true;
    unreadable_.clear();
    hooks_.clear();
    doneAt_.clear();
    acknowledged_.clear();
    firstObserved_.clear();
    activitySince_.clear();
    previous_.reset();
    refreshScheduled_ = false;
}

void KimiCodeSource::startFileEvents() {
    VAZADAR_DCHECK_ON(queue_);
    if (!options_.useFileEvents || watcher_) return;
    std::error_code error;
    if (!fs::exists(watchRoot_, error)) return;
    FileWatcher::Options watchOptions;
    watchOptions.latency = options_.fileEventsLatency;
    auto watcher = std::make_unique<FileWatcher>(
        *queue_,
        [weak = weak_from_this()](std::vector<FileEvent> events) {
            if (auto self = weak.lock()) self->handleFileEvents(events);
        },
        watchOptions);
    FileWatchOptions options;
    options.recursive = true;
    if (!watcher->watch(watchRoot_, options)) return;
    watcher_ = std::move(watcher);
}

void KimiCodeSource::handleFileEvents(const std::vector<FileEvent>& events) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || refreshScheduled_) return;
    const std::string watched = watchRoot_.string();
    const std::string root = options_.root.string();
    bool relevant = false;
    for (const auto& event : events) {
        const std::string path = event.path.string();
        if ((event.flags & FileEventFlag::overflow) || path.starts_with(watched) || path.starts_with(root)) {
            relevant = true;
            break;
        }
    }
    if (!relevant) return;
    refreshScheduled_ = true;
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->refreshScheduled_ = false;
        if (self->running_) self->refresh();
    });
}

void KimiCodeSource::refresh() {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_) return;
    auto loaded = store_.loadSessions();
    if (!loaded) {
        readable_ = false;
    } else {
        readable_ = true;
        std::vector<KimiCodeSession> sessions = std::move(loaded->sessions);
        std::set<std::string> carried;
        for (const auto& id : loaded->unreadable) {
            auto old = rows_.find(id);
            if (old == rows_.end()) continue;
            sessions.push_back(old->second);
            carried.insert(id);
        }
        unreadable_ = std::move(carried);
        const Date now = options_.now();
        std::map<std::string, KimiCodeSession> next;
        for (auto& s : sessions) {
            if (next.contains(s.id)) continue;
            firstObserved_.try_emplace(s.id, now);
            auto old = rows_.find(s.id);
            if (old != rows_.end()) {
                if (old->second.response.turnOpen && !s.response.turnOpen) {
                    hooks_.erase(s.id);
                    if (s.response.activity == SessionActivity::done && !acknowledged_.contains(s.id)) doneAt_[s.id] = now;
                }
                if (!old->second.response.turnOpen && s.response.turnOpen) {
                    doneAt_.erase(s.id);
                    acknowledged_.erase(s.id);
                    hooks_.erase(s.id);
                }
            }
            if (!doneAt_.contains(s.id) && !s.response.turnOpen && s.response.activity == SessionActivity::done &&
                !acknowledged_.contains(s.id)) {
                Date last = s.response.lastEventAt.value_or(s.updatedAt);
                doneAt_[s.id] = std::min(now, last);
            }
            std::string id = s.id;
            next.emplace(std::move(id), std::move(s));
        }
        rows_ = std::move(next);
        std::erase_if(hooks_, [&](const auto& e) { return !rows_.contains(e.first); });
        std::erase_if(doneAt_, [&](const auto& e) { return !rows_.contains(e.first); });
        std::erase_if(firstObserved_, [&](const auto& e) {
            return !rows_.contains(e.first) && !serverPendingApprovals_.contains(e.first) &&
                   !serverPendingQuestions_.contains(e.first) && !serverSessionItems_.contains(e.first);
        });
        std::erase_if(acknowledged_, [&](const auto& id) { return !rows_.contains(id); });
        auto ownerKnown = [&](const std::string& owner) {
            return serverClients_.contains(owner) || serverGenerations_.contains(owner);
        };
        std::erase_if(serverPendingApprovals_,
                      [&](const auto& e) { return !rows_.contains(e.first) && !ownerKnown(e.second.owner); });
        std::erase_if(serverPendingQuestions_,
                      [&](const auto& e) { return !rows_.contains(e.first) && !ownerKnown(e.second.owner); });
        std::erase_if(ambiguousSessions_, [&](const auto& id) { return !rows_.contains(id); });
    }
    coordinateServers();
    publish();
}

void KimiCodeSource::receiveHookEvent(HookEvent event) {
    queue_->async([weak = weak_from_this(), event = std::move(event)] {
        if (auto self = weak.lock()) self->applyHookEvent(event);
    });
}

void KimiCodeSource::applyHookEvent(const HookEvent& event) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || event.agent != AgentKind::kimiCode || event.host != localHost) return;
    refresh();
    auto existing = hooks_.find(event.sessionID);
    HookState state;
    state.receivedAt = event.receivedAt;
    if (existing != hooks_.end()) state = existing->second;
    if (event.receivedAt < state.receivedAt) return;
    state.receivedAt = event.receivedAt;
    if (const JSONValue* model = event.payload.member("model")) {
        if (auto text = model->stringValue(); text && !text->empty()) state.model = std::string(*text);
    }
    const std::string& name = event.name.rawValue;
    if (name == "SessionStart") {
        state.activity = SessionActivity::starting;
    } else if (name == "UserPromptSubmit") {
        HookState fresh;
        fresh.receivedAt = event.receivedAt;
        fresh.activity = SessionActivity::thinking;
        fresh.model = state.model;
        state = std::move(fresh);
        acknowledged_.erase(event.sessionID);
        doneAt_.erase(event.sessionID);
    } else if (name == "PostToolUse") {
        state.activity = SessionActivity::thinking;
        state.toolLabel.reset();
        state.toolKind.reset();
    } else if (name == "PostToolUseFailure" || name == "StopFailure") {
        state.activity = SessionActivity::error;
    } else if (name == "PermissionRequest") {
        bool question = false;
        if (const JSONValue* tool = event.payload.member("tool_name")) {
            if (auto text = tool->stringValue()) {
                std::string lower(*text);
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                question = lower.find("askuserquestion") != std::string::npos;
            }
        }
        state.waiting = question ? SessionActivity::waitingQuestion : SessionActivity::waitingPermission;
        state.activity.reset();
    } else if (name == "PermissionResult") {
        state.waiting.reset();
        state.activity = SessionActivity::thinking;
    } else if (name == "PreCompact") {
        state.compacting = true;
    } else if (name == "PostCompact") {
        state.compacting = false;
        state.activity = SessionActivity::thinking;
    } else if (name == "Stop") {
        auto row = rows_.find(event.sessionID);
        state.activity =
            row != rows_.end() && row->second.response.hadActivity ? SessionActivity::done : SessionActivity::idle;
        state.waiting.reset();
        state.compacting = false;
    }
    hooks_[event.sessionID] = std::move(state);
    // Hook states of sessions without a row only go at the next good read; keep them bounded
    // while the home folder cannot be read.
    while (hooks_.size() > maxHookStates) {
        auto oldest = hooks_.end();
        for (auto it = hooks_.begin(); it != hooks_.end(); ++it) {
            if (rows_.contains(it->first)) continue;
            if (oldest == hooks_.end() || it->second.receivedAt < oldest->second.receivedAt) oldest = it;
        }
        if (oldest == hooks_.end()) break;
        hooks_.erase(oldest);
    }
    publish();
}

void KimiCodeSource::acknowledge(std::string sessionID) {
    queue_->async([weak = weak_from_this(), sessionID = std::move(sessionID)] {
        if (auto self = weak.lock()) self->acknowledgeOnQueue(sessionID);
    });
}

void KimiCodeSource::acknowledgeOnQueue(const std::string& sessionID) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || !rows_.contains(sessionID)) return;
    acknowledged_.insert(sessionID);
    doneAt_.erase(sessionID);
    publish();
}

KimiServerStatus KimiCodeSource::serverStatus() const {
    VAZADAR_DCHECK_ON(queue_);
    return serverStatus_;
}

}  // namespace vazadar
