#pragma once
// File-system events on inotify, delivered on the owner's SerialQueue.
//
// A watch covers one path: a folder (events about its entries and itself) or a file
// (events about the file itself). A watch whose path is deleted or moved away (IN_IGNORED
// counts as a delete) reports it and, when re-arming is on, is retried on every pass until
// the path exists again; a path missing at watch time is retried the same way. Events are
// gathered for `latency` seconds and handed over in one batch.
//
// All state lives on the owner's queue; the public calls may be made from any thread
// (they hop onto the queue synchronously). Destroy the watcher before its queue.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace vazadar {

class SerialQueue;

using FileWatchID = uint64_t;

namespace FileEventFlag {
enum : uint32_t {
    modified = 1u << 0,     // contents written
    attributes = 1u << 1,   // mode, owner, times or link count
    created = 1u << 2,      // an entry appeared in a watched folder (also by a move in)
    removed = 1u << 3,      // an entry left a watched folder (also by a move out)
    renamed = 1u << 4,      // the entry event came from a move
    selfRemoved = 1u << 5,  // the watched path was deleted, unmounted or its watch dropped
    selfMoved = 1u << 6,    // the watched path was moved away
    overflow = 1u << 7,     // the kernel dropped events: rescan
    isDirectory = 1u << 8,  // the entry is a folder
    armed = 1u << 9,        // a watch that was waiting for its path is now active
    all = (1u << 10) - 1,
};
}

struct FileEvent {
    FileWatchID watch = 0;
    std::filesystem::path path;  // the watched path, or the entry inside a watched folder
    uint32_t flags = 0;
    bool operator==(const FileEvent&) const = default;
};

struct FileWatchOptions {
    uint32_t events = FileEventFlag::all;  // which events to report (selfRemoved, selfMoved, overflow and armed always are)
    bool recursive = false;               // folders: also watch every subfolder, present and future
    bool rearm = true;                    // retry a missing, deleted or moved path on every pass
};

class FileWatcher {
public:
    struct Options {
        double latency = 0.0;        // seconds to gather events before delivering them
        double retryInterval = 1.0;  // seconds between passes that retry waiting watches
        size_t maxWatches = 8192;    // kernel watches this watcher may hold (subfolders included)
    };
    using Handler = std::function<void(std::vector<FileEvent>)>;

    FileWatcher(SerialQueue& queue, Handler onEvents);
    FileWatcher(SerialQueue& queue, Handler onEvents, Options options);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Adds a watch. With re-arming off, a path that cannot be watched now fails with its
    // errno; with it on, the watch waits for the path. Fails when inotify is unavailable.
    std::expected<FileWatchID, int> watch(const std::filesystem::path& path, FileWatchOptions options = {});
    void unwatch(FileWatchID id);
    // Whether the watch exists and is currently active in the kernel.
    bool isArmed(FileWatchID id) const;
    size_t watchCount() const;
    // Runs a retry pass now.
    void retryNow();
    // Drops every watch and stops delivering; idempotent.
    void stop();

    struct Impl;

private:
    SerialQueue& queue_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace vazadar
