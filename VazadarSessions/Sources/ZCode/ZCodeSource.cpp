#include "VazadarSessions/Sources/ZCode/ZCodeSource.hpp"

#include <cstdlib>
#include <utility>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeEngineProbe.hpp"

namespace vazadar {

std::filesystem::path ZCodeSource::Options::defaultRoot(const char* storageDir, const std::filesystem::path& home) {
    // A relative value would name a folder under our own working folder: it is ignored.
    if (storageDir && *storageDir && std::filesystem::path(storageDir).is_absolute())
        return std::filesystem::path(storageDir);
    return home / ".zcode";
}

std::vector<std::string> ZCodeSource::Options::defaultDeniedDirectories(const std::filesystem::path& home) {
    return {(home / ".zcode-bots").string() + "/"};
}

ZCodeSource::Options ZCodeSource::Options::makeDefault() {
    Options options;
    options.root = defaultRoot(std::getenv("ZCODE_STORAGE_DIR"), AppPaths::home());
    options.deniedDirectories = defaultDeniedDirectories(AppPaths::home());
    return withDefaultClosures(std::move(options));
}

ZCodeSource::Options ZCodeSource::Options::withDefaultClosures(Options options) {
    if (!options.engineStatus) {
        auto probe = std::make_shared<ZCodeEngineProbe>(ZCodeEngineProbe::Options{});
        options.engineStatus = [probe] { return probe->status(); };
    }
    if (!options.now) options.now = [] { return Date::now(); };
    return options;
}

bool ZCodeSource::isDenied(const std::string& path, const std::vector<std::string>& denied) {
    std::string withSlash = path + "/";
    for (const auto& prefix : denied)
        if (!prefix.empty() && withSlash.starts_with(prefix)) return true;
    return false;
}

std::shared_ptr<ZCodeSource> ZCodeSource::create(Options options, std::function<void(const Output&)> onChange) {
    return std::shared_ptr<ZCodeSource>(new ZCodeSource(std::move(options), std::move(onChange)));
}

ZCodeSource::ZCodeSource(Options options, std::function<void(const Output&)> onChange)
    : options_(Options::withDefaultClosures(std::move(options))),
      onChange_(std::move(onChange)),
      queue_(std::make_shared<SerialQueue>(options_.labelPrefix + ".app.sessions.zcode")),
      store_(options_.root) {}

ZCodeSource::~ZCodeSource() {
    queue_->sync([this] {
        watcher_.reset();
        for (auto& timer : timers_) timer->cancel();
    });
    queue_->stop();
}

void ZCodeSource::start() {
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->startOnQueue();
    });
}

void ZCodeSource::startOnQueue() {
    VAZADAR_DCHECK_ON(queue_);
    if (running_) return;
    running_ = true;
    Date now = options_.now();
    startedAt_ = now;
    engine_ = options_.engineStatus();
    if (engine_.running) lastRunningAt_ = now;
    refresh(now);
    startWatching();
    timers_.push_back(makeTimer(options_.pollInterval, &ZCodeSource::poll));
    timers_.push_back(makeTimer(options_.refreshInterval, &ZCodeSource::refreshTick));
    publish();
}

std::shared_ptr<QueueTimer> ZCodeSource::makeTimer(double interval, void (ZCodeSource::*handler)()) {
    return queue_->repeating(interval, [weak = weak_from_this(), handler] {
        auto self = weak.lock();
        if (self && self->running_) ((*self).*handler)();
    });
}

void ZCodeSource::stop() {
    queue_->sync([this] {
        running_ = false;
        for (auto& timer : timers_) timer->cancel();
        timers_.clear();
        watcher_.reset();
        tasks_.clear();
        engine_ = ZCodeEngineStatus::notRunning();
        lastRunningAt_.reset();
        lastSignature_.reset();
        lastOutput_.reset();
        refreshScheduled_ = false;
    });
}

void ZCodeSource::acknowledge(std::string taskID) {
    queue_->async([weak = weak_from_this(), taskID = std::move(taskID)] {
        auto self = weak.lock();
        if (!self || !self->running_) return;
        auto task = self->tasks_.find(taskID);
        if (task == self->tasks_.end()) return;
        task->second.acknowledgedTurn = task->second.facts ? task->second.facts->turnID : std::nullopt;
        self->publish();
    });
}

void ZCodeSource::poll() {
    VAZADAR_DCHECK_ON(queue_);
    Date now = options_.now();
    engine_ = options_.engineStatus();
    if (engine_.running) lastRunningAt_ = now;
    if (!watcher_) startWatching();
    if (!lastSignature_ || *lastSignature_ != store_.changeSignature()) refresh(now);
    publish();
}

void ZCodeSource::refreshTick() {
    VAZADAR_DCHECK_ON(queue_);
    refresh(options_.now());
    publish();
}

void ZCodeSource::startWatching() {
    VAZADAR_DCHECK_ON(queue_);
    if (!options_.useFSEvents || watcher_) return;
    std::error_code error;
    if (!std::filesystem::is_directory(options_.root, error)) return;
    FileWatcher::Options watcherOptions;
    watcherOptions.latency = options_.fsEventsLatency;
    auto watcher = std::make_unique<FileWatcher>(
        *queue_,
        [weak = weak_from_this()](std::vector<FileEvent> events) {
            if (auto self = weak.lock()) self->handleFileEvents(events);
        },
        watcherOptions);
    // The root, and the two database folders once they exist.
    if (!watcher->watch(options_.root)) return;
    (void)watcher->watch(options_.root / "v2");
    (void)watcher->watch(options_.root / "cli" / "db");
    watcher_ = std::move(watcher);
}

void ZCodeSource::handleFileEvents(const std::vector<FileEvent>& events) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || refreshScheduled_) return;
    bool relevant = false;
    for (const auto& event : events) {
        std::string name = event.path.filename().string();
        if ((event.flags & (FileEventFlag::overflow | FileEventFlag::armed)) || name.starts_with("db.sqlite") ||
            name.starts_with("tasks-index.sqlite")) {
            relevant = true;
            break;
        }
    }
    if (!relevant) return;
    refreshScheduled_ = true;
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->runScheduledRefresh();
    });
}

void ZCodeSource::runScheduledRefresh() {
    VAZADAR_DCHECK_ON(queue_);
    refreshScheduled_ = false;
    if (!running_) return;
    refresh(options_.now());
    publish();
}

void ZCodeSource::publish() {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_) return;
    Output output{outputTasks(options_.now()), engine_};
    if (lastOutput_ == output) return;
    lastOutput_ = output;
    if (onChange_) onChange_(output);
}

}  // namespace vazadar
