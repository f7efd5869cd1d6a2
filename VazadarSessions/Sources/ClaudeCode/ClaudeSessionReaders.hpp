#pragma once
// The background readers of local Claude Code sessions: the session registry watcher, the
// agents reconciler and the timed desktop metadata read. Each runs on its own queue and hands
// its results to the handlers there; start and stop are guarded by the readers' own lock.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Layout/AgentsReconciler.hpp"
#include "VazadarSessions/Records/DesktopSessionMeta.hpp"
#include "VazadarSessions/Records/RegistryReader.hpp"

namespace vazadar {

class QueueTimer;
class RegistryWatcher;
class SerialQueue;

class ClaudeSessionReaders {
public:
    struct Settings {
        std::filesystem::path registryDirectory;
        std::optional<std::filesystem::path> desktopSessionsDirectory;
        std::function<std::optional<Date>(int32_t)> processStart;
        // Present when a reconciler runs.
        AgentsReconciler::Runner agentsRunner;
        double rescanInterval = 2;
        double reconcileInterval = 5;
        double desktopScanInterval = 10;
        std::string labelPrefix;
    };
    struct Handlers {
        std::function<void(const RegistryScan&)> registryScan;
        std::function<void(AgentsReconciler::Result)> reconcilerResult;
        std::function<void(std::vector<DesktopSessionMeta>)> desktopMetadata;
        // Asked before each desktop read; false skips it.
        std::function<bool()> desktopWanted;
    };
    // Which readers exist.
    struct State {
        bool watcher = false;
        bool reconciler = false;
        bool desktopTimer = false;
        bool operator==(const State&) const = default;
    };

    ClaudeSessionReaders() = default;
    ~ClaudeSessionReaders();
    ClaudeSessionReaders(const ClaudeSessionReaders&) = delete;
    ClaudeSessionReaders& operator=(const ClaudeSessionReaders&) = delete;

    void start(const Settings& settings, Handlers handlers);
    // Stops every reader; a read in progress finishes and its result is left to the handlers.
    void stop();
    State state() const;

private:
    mutable std::mutex lock_;
    std::shared_ptr<RegistryWatcher> watcher_;
    std::shared_ptr<AgentsReconciler> reconciler_;
    std::shared_ptr<SerialQueue> desktopQueue_;
    std::shared_ptr<QueueTimer> desktopTimer_;
};

}  // namespace vazadar
