#pragma once
// Follows Codex threads from what Codex writes under its home folder (rollout files, the
// session index, the imports list and the state database), from Codex hook events and from
// what running Codex engines report, and hands the tracker an Output with the threads worth
// showing. Every field lives on the source's own serial queue; the public calls other than
// stop() queue their work and return at once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Files/FileWatcher.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutTail.hpp"
#include "VazadarSessions/Sources/Codex/CodexStateStore.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadDisposition.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadRow.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

namespace vazadar {

class QueueTimer;
class SerialQueue;

class CodexAppSource : public std::enable_shared_from_this<CodexAppSource> {
public:
    struct Options {
        std::filesystem::path home;
        double recencyWindow = 43200;
        int maxThreads = 8;
        double offlineGrace = 600;
        double pollInterval = 2;
        double storeInterval = 5;
        double discoveryInterval = 30;
        bool hooksInstalled = false;
        bool useFSEvents = true;
        double fsEventsLatency = 0.05;
        size_t maxLineBytes = 8 * 1024 * 1024;
        size_t maxTrackedFiles = 96;
        double childStaleAfter = 1800;
        // How long hooks of threads not classified yet wait for one discovery.
        double hookDrainDelay = 0.5;
        std::function<CodexEngineStatus()> engineStatus;
        std::function<Date()> now;
        std::function<double()> uptime;
        // The calendar of the day folders.
        TimeZone timeZone = TimeZone::current();
        std::string labelPrefix = "com.vazadar";

        // `CODEX_HOME` used unchanged when set and not empty, else ~/.codex.
        static std::filesystem::path defaultHome();
        // The defaults, reading the environment once; the engine status comes from one probe
        // made for these options.
        static Options makeDefault();
        // Closures left empty take their defaults.
        static Options withDefaultClosures(Options options);
    };

    struct Output {
        std::vector<CodexThreadState> threads;
        CodexEngineStatus engine;
        std::optional<Date> unhookedTurnSince;
        bool operator==(const Output&) const = default;
    };

    struct WorkCounts {
        int64_t processedRecords = 0;
        int64_t discoveryScans = 0;
        bool operator==(const WorkCounts&) const = default;
    };

    static constexpr size_t pendingHookLimit = 64;
    static constexpr size_t pendingNewLimit = 64;
    static constexpr size_t dormantLimit = 1024;
    static constexpr double unhookedTurnDelay = 3;

    static std::shared_ptr<CodexAppSource> create(Options options, std::function<void(const Output&)> onChange);
    ~CodexAppSource();
    CodexAppSource(const CodexAppSource&) = delete;
    CodexAppSource& operator=(const CodexAppSource&) = delete;

    void start();
    // Resets synchronously on the queue; never call it from onChange.
    void stop();
    void setHooksInstalled(bool installed);
    void receiveHook(HookEvent event);
    void clearDone(std::string threadID);
    void setNativeLoadedThreadIDs(std::set<std::string> ids);
    void setNativeWaitingThreadIDs(std::set<std::string> ids);

    WorkCounts workCounts() const;

private:
    friend struct CodexAppSourceTestAccess;
    CodexAppSource(Options options, std::function<void(const Output&)> onChange);

    // Store and classification.
    void refreshStore(Date now);
    bool sideFileChanged(const std::string& name);
    CodexThreadDisposition classifyThread(const std::string& id) const;
    void ensureThread(const std::string& id, Date now);

    // Discovery and tails.
    void discoverRollouts(Date now);
    void readTail(const std::string& path, Date now);
    void readNewFile(const std::string& path, uint64_t inode, uint64_t size, Date now);
    void vanished(const std::string& path, Date now);
    bool shouldTakeOver(const std::string& newPath, const std::string& currentPath, const std::string& threadID) const;
    bool evictOneTail();
    void enqueueChangedPaths(const std::vector<FileEvent>& events);
    void drainChangedPaths();
    void readAppended(const std::string& path, CodexRolloutTail& tail, uint64_t size, Date now);
    void applyLine(std::string_view line, CodexRolloutTail& tail, Date now);

    // Lifecycle and intake.
    void startSequence();
    void reset();
    std::shared_ptr<QueueTimer> makeTimer(double interval, void (CodexAppSource::*handler)());
    void pollTick();
    void storeTick();
    void startEventStream();
    void applyHook(const HookEvent& event, Date now, bool queueIfUndecided);
    void drainPendingHooks();
    void applyNativeLoaded(std::set<std::string> ids);
    void checkUnhookedTurns(Date now);
    void pruneStale(Date now);
    std::vector<CodexThreadState> presentedThreads(Date now) const;
    void publish();
    // Runs `work` on the queue while the source lives.
    void post(void (CodexAppSource::*work)());

    const Options options_;
    const std::function<void(const Output&)> onChange_;
    std::shared_ptr<SerialQueue> queue_;
    const CodexStateStore store_;
    const std::filesystem::path sessionsDir_;

    WorkCounts workCounts_;
    bool running_ = false;
    std::map<std::string, CodexRolloutTail> tails_;
    struct Dormant {
        uint64_t inode = 0;
        uint64_t size = 0;
    };
    std::map<std::string, Dormant> dormant_;
    std::map<std::string, CodexThreadState> threads_;
    std::map<std::string, CodexThreadRow> rows_;
    std::map<std::string, std::string> indexNames_;
    std::set<std::string> imported_;
    std::map<std::string, std::optional<std::string>> sideSignatures_;
    CodexEngineStatus engine_;
    std::set<std::string> nativeLoadedThreadIDs_;
    std::set<std::string> nativeWaitingThreadIDs_;
    std::optional<Date> lastRunningAt_;
    std::optional<Output> lastOutput_;
    double lastDiscoveryUptime_ = -std::numeric_limits<double>::infinity();
    std::set<std::string> pendingPaths_;
    std::set<std::string> pendingNew_;
    bool drainScheduled_ = false;
    std::vector<HookEvent> pendingHooks_;
    std::optional<Date> unhookedTurnSince_;
    bool hooksInstalled_ = false;
    std::vector<std::shared_ptr<QueueTimer>> timers_;
    std::unique_ptr<FileWatcher> stream_;
};

}  // namespace vazadar
