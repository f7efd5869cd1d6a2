#pragma once
// Every outside dependency and interval of the session tracker. The closures and factories
// are injection points: replace one and the tracker is driven by the replacement.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookPayload/HookPayloadDecoding.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"

namespace vazadar {

struct HookServerOptions;
struct ReconcilerError;

struct SessionTrackerEnvironment {
    using HookDecoder =
        std::function<std::expected<HookEvent, HookDecodeError>(const JSONValue& body, const std::string& event, Date receivedAt)>;

    std::filesystem::path registryDirectory;
    std::optional<std::filesystem::path> desktopSessionsDirectory;
    std::optional<std::filesystem::path> claudeConfigDirectory;
    // Agent sources by kind, started when enabled. A new environment holds ClaudeCodeSource's.
    std::unordered_map<AgentKind, TrackerSourceFactory> sourceFactories;
    // What the tracker knows of each agent's source before it runs; a new environment holds the
    // built-in sources' traits.
    std::unordered_map<AgentKind, TrackerSourceTraits> sourceTraits;
    // The Codex source's options; without them no Codex source runs.
    std::optional<CodexAppSource::Options> codex;
    // The local Codex app-server approval source's options; without them it does not run.
    std::optional<CodexApprovalSource::Options> codexApprovals;
    // Options of the approval source of a connected remote host alias; without the builder no
    // remote approval source runs.
    std::function<std::optional<CodexApprovalSource::Options>(const std::string& alias)> remoteCodexApprovals;
    // The Codex desktop bus source's options; without them the Codex source follows no desktop
    // threads. It starts after the approval sources and stops before the local one.
    std::optional<CodexDesktopBusSource::Options> codexDesktopBus;
    // The adapter API's source, made once with the tracker.
    std::function<std::shared_ptr<TrackerSource>()> makeAdapterSource;
    // Decoders of agents whose hook bodies are not Claude-style JSON (Antigravity, Kimi Code).
    std::unordered_map<AgentKind, HookDecoder> hookDecoders;
    std::function<bool()> claudeDesktopIsRunning;
    std::function<Date()> now;
    std::function<double()> uptime;
    // When present, every delayed state-queue job is handed to it instead of a queue timer.
    std::function<void(double delay, std::function<void()> work)> scheduleStateWork;
    std::function<bool(int32_t)> isAlive;
    std::function<std::optional<Date>(int32_t)> processStart;
    std::function<std::optional<int32_t>(int32_t)> parentPID;
    std::function<std::optional<std::vector<std::string>>(int32_t)> processArguments;
    // Builds the agents reconciler's runner for the claude program at a path; without it no
    // reconciler runs.
    std::function<std::function<std::expected<std::string, ReconcilerError>()>(const std::filesystem::path&)>
        makeAgentsRunner;
    // The hook server's clock (held requests' receive times and deadlines).
    std::function<Date()> serverNow;
    SessionTimings timings;
    double rescanInterval = 2;
    double reconcileInterval = 5;
    double desktopScanInterval = 10;
    double tickInterval = 0.25;
    double publishInterval = 1.0 / 30.0;
    // How long a phone decision for a native Codex request waits for its holder.
    double awayDecisionWait = 5;
    // Changes the hook server's options last (its holds and time-outs).
    std::function<void(HookServerOptions&)> adjustHookServer;
    std::function<void()> beforeParse;
    // Reverse-DNS prefix of the queue labels.
    std::string labelPrefix = "com.vazadar";

    // The default agents runner keeps this much of "agents --json" output and waits this long.
    static constexpr int64_t agentsOutputLimit = 1024 * 1024;
    static constexpr double agentsTimeout = 3;

    SessionTrackerEnvironment();

    static SessionTimings defaultTimings();
    // The environment of the running application.
    static SessionTrackerEnvironment makeDefault();
};

// A pid is alive when positive and signal 0 reaches it or is refused only for permission.
bool defaultProcessIsAlive(int32_t pid);

}  // namespace vazadar
