#include "VazadarServiceHost/Watch/SourceWatcher.hpp"

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FileWatcher.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

std::shared_ptr<SourceWatcher> SourceWatcher::create(std::vector<std::string> roots, double latencyMs,
                                                     std::shared_ptr<Scheduling> scheduler, WatchCoalescer::Deliver deliver) {
    auto watcher = std::shared_ptr<SourceWatcher>(new SourceWatcher(std::move(roots), std::move(deliver)));
    if (!scheduler) scheduler = std::make_shared<DispatchScheduler>(*watcher->queue_);
    watcher->coalescer_ = std::make_shared<WatchCoalescer>(latencyMs, std::move(scheduler));
    watcher->coalescer_->setDeliver([weak = std::weak_ptr<SourceWatcher>(watcher)](std::vector<std::string> batch) {
        auto self = weak.lock();
        if (self && self->deliver_) self->deliver_(std::move(batch));
    });
    return watcher;
}

SourceWatcher::SourceWatcher(std::vector<std::string> roots, WatchCoalescer::Deliver deliver)
    : queue_(std::make_unique<SerialQueue>(std::string(kApplicationIdentifierPrefix) + ".servicehost.sourcewatcher")),
      roots_(std::move(roots)),
      deliver_(std::move(deliver)) {}

SourceWatcher::~SourceWatcher() {
    queue_->sync([this] { watcher_.reset(); });
    queue_->stop();
}

bool SourceWatcher::start() {
    return queue_->sync([this] {
        if (watcher_) return true;
        std::vector<std::string> resolved;
        for (const std::string& root : roots_)
            if (auto real = resolvedRealPath(root.c_str())) resolved.push_back(*real);
        if (resolved.empty()) return false;
        auto watcher = std::make_unique<FileWatcher>(*queue_, [weak = weak_from_this()](std::vector<FileEvent> events) {
            auto self = weak.lock();
            if (!self) return;
            std::vector<std::string> paths;
            for (const FileEvent& event : events) paths.push_back(event.path.string());
            self->received(paths);
        });
        bool watching = false;
        for (const std::string& root : resolved)
            if (watcher->watch(root, {.recursive = true, .rearm = false})) watching = true;
        if (!watching) return false;
        watcher_ = std::move(watcher);
        return true;
    });
}

void SourceWatcher::stop() {
    queue_->sync([this] { watcher_.reset(); });
}

void SourceWatcher::received(const std::vector<std::string>& paths) {
    if (!paths.empty()) coalescer_->add(paths);
}

}  // namespace vazadar
