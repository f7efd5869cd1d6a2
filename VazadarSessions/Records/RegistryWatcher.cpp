#include "VazadarSessions/Records/RegistryWatcher.hpp"

#include <map>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Files/FileWatcher.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace fs = std::filesystem;

struct RegistryWatcher::Impl : std::enable_shared_from_this<RegistryWatcher::Impl> {
    fs::path directory;
    double interval;
    ScanHandler onScan;
    SerialQueue& queue;
    std::unique_ptr<FileWatcher> watcher;
    std::optional<FileWatchID> dirSource;
    std::map<std::string, FileWatchID> fileSources;
    std::shared_ptr<QueueTimer> timer;
    bool pendingScan = false;
    bool running = false;
    RegistryReader reader;

    Impl(fs::path dir, double i, ScanHandler handler, SerialQueue& q)
        : directory(std::move(dir)), interval(i), onScan(std::move(handler)), queue(q) {}

    void makeWatcher() {
        VAZADAR_DCHECK_ON(queue);
        std::weak_ptr<Impl> weak = shared_from_this();
        FileWatcher::Options options;
        options.latency = 0;
        options.maxWatches = maxFileSources + 8;
        watcher = std::make_unique<FileWatcher>(queue, [weak](std::vector<FileEvent> events) {
            if (auto self = weak.lock()) self->handleEvents(events);
        }, options);
    }

    void handleEvents(const std::vector<FileEvent>& events) {
        VAZADAR_DCHECK_ON(queue);
        if (!running) return;
        bool scan = false;
        for (const auto& event : events) {
            bool gone = event.flags & (FileEventFlag::selfRemoved | FileEventFlag::selfMoved);
            if (dirSource && event.watch == *dirSource) {
                if (gone) {
                    watcher->unwatch(*dirSource);
                    dirSource.reset();
                }
                scan = true;
                continue;
            }
            for (auto it = fileSources.begin(); it != fileSources.end(); ++it) {
                if (it->second != event.watch) continue;
                if (gone) {
                    watcher->unwatch(it->second);
                    fileSources.erase(it);
                }
                scan = true;
                break;
            }
        }
        if (scan) requestScan();
    }

    void ensureDirectorySource() {
        VAZADAR_DCHECK_ON(queue);
        if (dirSource || !watcher) return;
        FileWatchOptions options;
        options.events = FileEventFlag::created | FileEventFlag::removed | FileEventFlag::renamed | FileEventFlag::modified;
        options.rearm = false;
        if (auto id = watcher->watch(directory, options)) dirSource = *id;
    }

    void syncFileSources(const std::set<std::string>& wanted) {
        VAZADAR_DCHECK_ON(queue);
        for (auto it = fileSources.begin(); it != fileSources.end();) {
            if (!wanted.contains(it->first)) {
                watcher->unwatch(it->second);
                it = fileSources.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& name : wanted) {  // ascending string order
            if (fileSources.contains(name)) continue;
            if (fileSources.size() >= maxFileSources) break;
            FileWatchOptions options;
            options.events = FileEventFlag::modified | FileEventFlag::attributes;
            options.rearm = false;
            if (auto id = watcher->watch(directory / name, options)) fileSources.emplace(name, *id);
        }
    }

    void pass() {
        VAZADAR_DCHECK_ON(queue);
        if (!running) return;
        ensureDirectorySource();
        RegistryScan scan = reader.scan(directory);
        if (scan.directoryReadable) {
            std::set<std::string> names = scan.unreadable;
            for (const auto& [name, row] : scan.rows) names.insert(name);
            syncFileSources(names);
        }
        if (onScan) onScan(scan);
    }

    void requestScan() {
        VAZADAR_DCHECK_ON(queue);
        if (!running || pendingScan) return;
        pendingScan = true;
        std::weak_ptr<Impl> weak = shared_from_this();
        queue.asyncAfter(debounce, [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->pendingScan = false;
            self->pass();
        });
    }

    void startOnQueue() {
        VAZADAR_DCHECK_ON(queue);
        if (running) return;
        running = true;
        if (!watcher) makeWatcher();
        std::weak_ptr<Impl> weak = shared_from_this();
        queue.async([weak] {
            if (auto self = weak.lock()) self->pass();
        });
        timer = queue.repeating(interval, [weak] {
            if (auto self = weak.lock()) self->pass();
        });
    }

    void stopOnQueue() {
        VAZADAR_DCHECK_ON(queue);
        running = false;
        pendingScan = false;
        if (timer) timer->cancel();
        timer.reset();
        if (watcher) {
            if (dirSource) watcher->unwatch(*dirSource);
            for (const auto& [name, id] : fileSources) watcher->unwatch(id);
        }
        dirSource.reset();
        fileSources.clear();
        auto lookup = reader.processStart;
        reader = RegistryReader();
        reader.processStart = lookup;
    }
};

RegistryWatcher::RegistryWatcher(fs::path directory, double interval, ScanHandler onScan)
    : queue_(std::make_unique<SerialQueue>(std::string(kApplicationIdentifierPrefix) + ".app.sessions.registry")),
      impl_(std::make_shared<Impl>(std::move(directory), interval, std::move(onScan), *queue_)) {}

RegistryWatcher::~RegistryWatcher() {
    queue_->sync([this] {
        impl_->stopOnQueue();
        impl_->watcher.reset();
    });
    queue_->stop();
    impl_.reset();
    queue_.reset();
}

void RegistryWatcher::start() {
    std::weak_ptr<Impl> weak = impl_;
    queue_->async([weak] {
        if (auto self = weak.lock()) self->startOnQueue();
    });
}

void RegistryWatcher::stop() {
    queue_->sync([this] { impl_->stopOnQueue(); });
}

void RegistryWatcher::scheduleScan() {
    std::weak_ptr<Impl> weak = impl_;
    queue_->async([weak] {
        if (auto self = weak.lock()) self->requestScan();
    });
}

SerialQueue& RegistryWatcher::queue() { return *queue_; }

size_t RegistryWatcher::fileSourceCount() {
    return queue_->sync([this] { return impl_->fileSources.size(); });
}

bool RegistryWatcher::hasDirectorySource() {
    return queue_->sync([this] { return impl_->dirSource.has_value(); });
}

RegistryReader::WorkCounts RegistryWatcher::workCounts() {
    return queue_->sync([this] { return impl_->reader.workCounts; });
}

void RegistryWatcher::setProcessStart(std::function<std::optional<Date>(int32_t)> lookup) {
    queue_->sync([&] { impl_->reader.processStart = std::move(lookup); });
}

}  // namespace vazadar
