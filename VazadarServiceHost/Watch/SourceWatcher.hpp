#pragma once
// Reports which files changed under a set of folders: inotify watches over the resolved roots
// and their subfolders, gathered by a coalescer into sorted batches. Start, stop, events and
// (with the default scheduler) batches run on the watcher's own queue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VazadarServiceHost/Watch/WatchCoalescer.hpp"

namespace vazadar {

class FileWatcher;
class SerialQueue;

class SourceWatcher : public std::enable_shared_from_this<SourceWatcher> {
public:
    static constexpr double defaultLatencyMs = 2000;

    // `scheduler` null: one on the watcher's queue. A scheduler of the caller's must run its
    // work on `queue()`.
    static std::shared_ptr<SourceWatcher> create(std::vector<std::string> roots, double latencyMs,
                                                 std::shared_ptr<Scheduling> scheduler, WatchCoalescer::Deliver deliver);
    ~SourceWatcher();
    SourceWatcher(const SourceWatcher&) = delete;
    SourceWatcher& operator=(const SourceWatcher&) = delete;

    // True when watching afterwards; roots that do not resolve are skipped. Not on `queue()`.
    bool start();
    // Stops watching; a batch already scheduled is still delivered. Not on `queue()`.
    void stop();
    SerialQueue& queue() { return *queue_; }

private:
    SourceWatcher(std::vector<std::string> roots, WatchCoalescer::Deliver deliver);
    void received(const std::vector<std::string>& paths);

    std::unique_ptr<SerialQueue> queue_;
    std::vector<std::string> roots_;
    WatchCoalescer::Deliver deliver_;
    std::shared_ptr<WatchCoalescer> coalescer_;
    std::unique_ptr<FileWatcher> watcher_;
};

}  // namespace vazadar
