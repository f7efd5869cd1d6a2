#pragma once
// The Agents page's file and /proc work, off the main thread: where each agent's tool or app
// is and its version, and the live facts (running apps, the hook delivery log's last entry,
// Claude Code sessions older than its hooks, a Kimi Code server), gathered at most once per
// interval and cached. Results come back on the main queue.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Agents/AgentAppLocator.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsPageFacts.hpp"
#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarPlatform/Files/FileRevision.hpp"

namespace vazadar {

class MainQueue;
class SerialQueue;

class AgentsRefresher : public std::enable_shared_from_this<AgentsRefresher> {
public:
    struct Agent {
        AgentKind kind;
        std::shared_ptr<AgentIntegrating> integration;
    };
    // One agent's lookup: none when neither its tool nor its app was found.
    struct Located {
        AgentKind kind;
        std::optional<std::filesystem::path> location;
        std::optional<std::string> version;
    };
    struct FactSources {
        std::filesystem::path hookErrorLog;
        std::function<std::optional<std::set<int32_t>>()> sessionsPredatingHooks;
        std::filesystem::path kimiHome;
        // The running main processes of an app identifier.
        std::function<int64_t(const std::string&)> runningApps;
    };
    struct Options {
        AgentAppLocator locator;
        double factsInterval = 2;
    };
    // Bytes read from the end of the hook delivery log.
    static constexpr size_t hookLogTail = 4096;

    static std::shared_ptr<AgentsRefresher> create(std::shared_ptr<MainQueue> main, Options options, FactSources sources);
    ~AgentsRefresher();

    // Looks every agent up in order; `done` runs on the main queue with the results.
    void locate(std::vector<Agent> agents, std::function<void(std::vector<Located>)> done);
    // Gathers the live facts now, or once the interval since the last gathering has passed;
    // requests meanwhile fold into one. `done` receives them on the main queue.
    void requestFacts(std::function<void(const AgentsPageFacts&)> done);

    // The last entry of a hook delivery log, read from its tail only.
    static std::optional<HookDeliveryLog::Entry> lastHookError(const std::filesystem::path& log);

private:
    AgentsRefresher(std::shared_ptr<MainQueue> main, Options options, FactSources sources);
    void gather();

    std::shared_ptr<MainQueue> main_;
    Options options_;
    FactSources sources_;
    std::unique_ptr<SerialQueue> worker_;
    // Main queue.
    bool scheduled_ = false;
    std::optional<double> lastGathered_;
    std::function<void(const AgentsPageFacts&)> pendingDone_;
    // Worker queue.
    std::optional<FileRevision> logRevision_;
    std::optional<HookDeliveryLog::Entry> logEntry_;
};

}  // namespace vazadar
