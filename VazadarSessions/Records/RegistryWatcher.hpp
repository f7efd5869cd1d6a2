#pragma once
// Keeps a scan of the Claude session registry current: a repeating rescan, file events on
// the folder and on each registry file, and debounced scans after events. Every scan goes
// to `onScan` on the watcher's own queue.
#include <filesystem>
#include <functional>
#include <memory>

#include "VazadarSessions/Records/RegistryReader.hpp"

namespace vazadar {

class SerialQueue;

class RegistryWatcher {
public:
    static constexpr size_t maxFileSources = 64;
    static constexpr double debounce = 0.05;

    using ScanHandler = std::function<void(const RegistryScan&)>;

    RegistryWatcher(std::filesystem::path directory, double interval, ScanHandler onScan);
    ~RegistryWatcher();
    RegistryWatcher(const RegistryWatcher&) = delete;
    RegistryWatcher& operator=(const RegistryWatcher&) = delete;

    // Asynchronously on the queue: starts the timer when not running; the first pass runs at once.
    void start();
    // Stops everything and empties the cache; runs synchronously on the queue (not from it
    // being required: a call from the queue runs inline).
    void stop();
    // Asynchronously on the queue: asks for a debounced scan.
    void scheduleScan();

    SerialQueue& queue();
    // For tests and diagnostics, read on the queue.
    size_t fileSourceCount();
    bool hasDirectorySource();
    RegistryReader::WorkCounts workCounts();
    // Replaces the reader's process start lookup (before start).
    void setProcessStart(std::function<std::optional<Date>(int32_t)> lookup);

    struct Impl;

private:
    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace vazadar
