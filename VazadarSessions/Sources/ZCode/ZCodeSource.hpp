#pragma once
// Follows the ZCode tasks worth showing from ZCode's storage folder and its engine, and hands
// the tracker an Output: the kept tasks, newest first, and the engine status. It only reads.
// Changes are noticed by file events on the database files, a poll of the engine and of the
// files' change signature every 2 s, and a forced refresh every 30 s. Every field lives on
// the source's own serial queue; the public calls other than stop() queue their work.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Files/FileWatcher.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeEngineStatus.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeStore.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeTaskState.hpp"

namespace vazadar {

class QueueTimer;
class SerialQueue;

class ZCodeSource : public std::enable_shared_from_this<ZCodeSource> {
public:
    struct Options {
        std::filesystem::path root;
        double recencyWindow = 43200;
        // Kept per class: foreground and background tasks are counted apart.
        int maxTasks = 8;
        double offlineGrace = 600;
        double pollInterval = 2;
        double refreshInterval = 30;
        bool useFSEvents = true;
        double fsEventsLatency = 0.05;
        // Folder prefixes, each ending in "/", whose tasks are never shown.
        std::vector<std::string> deniedDirectories;
        std::function<ZCodeEngineStatus()> engineStatus{};
        std::function<Date()> now{};
        std::string labelPrefix = "com.vazadar";

        // `ZCODE_STORAGE_DIR` when it is an absolute path, else ".zcode" in the home folder.
        static std::filesystem::path defaultRoot(const char* storageDir, const std::filesystem::path& home);
        // ".zcode-bots/" in the home folder.
        static std::vector<std::string> defaultDeniedDirectories(const std::filesystem::path& home);
        // The defaults, reading the environment once; the engine status comes from one probe
        // made for these options.
        static Options makeDefault();
        // Closures left empty take their defaults.
        static Options withDefaultClosures(Options options);
    };

    struct Output {
        std::vector<ZCodeTaskState> tasks{};
        ZCodeEngineStatus engine{};
        bool operator==(const Output&) const = default;
    };

    static std::shared_ptr<ZCodeSource> create(Options options, std::function<void(const Output&)> onChange);
    ~ZCodeSource();
    ZCodeSource(const ZCodeSource&) = delete;
    ZCodeSource& operator=(const ZCodeSource&) = delete;

    void start();
    // Clears every memory synchronously on the queue; never call it from onChange.
    void stop();
    // The user acknowledged the task's current turn.
    void acknowledge(std::string taskID);

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

    // Whether the path lies in (or is) one of the denied folders.
    static bool isDenied(const std::string& path, const std::vector<std::string>& denied);

private:
    friend struct ZCodeSourceTestAccess;
    ZCodeSource(Options options, std::function<void(const Output&)> onChange);

    void startOnQueue();
    void poll();
    void refreshTick();
    void startWatching();
    void handleFileEvents(const std::vector<FileEvent>& events);
    void runScheduledRefresh();
    std::shared_ptr<QueueTimer> makeTimer(double interval, void (ZCodeSource::*handler)());

    void refresh(Date now);
    std::vector<ZCodeTaskRow> selectRows(const std::vector<ZCodeTaskRow>& rows, Date now) const;
    std::vector<ZCodeTaskState> outputTasks(Date now) const;
    void publish();

    const Options options_;
    const std::function<void(const Output&)> onChange_;
    std::shared_ptr<SerialQueue> queue_;
    const ZCodeStore store_;

    bool running_ = false;
    Date startedAt_ = Date::distantPast();
    std::map<std::string, ZCodeTaskState> tasks_;
    ZCodeEngineStatus engine_;
    std::optional<Date> lastRunningAt_;
    std::optional<std::string> lastSignature_;
    std::optional<Output> lastOutput_;
    bool refreshScheduled_ = false;
    std::vector<std::shared_ptr<QueueTimer>> timers_;
    std::unique_ptr<FileWatcher> watcher_;
};

}  // namespace vazadar
