#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterSource.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityHookEvent.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySourceTraits.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityTrackerSource.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeCodeSource.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"
#include "VazadarSessions/Sources/Codex/CodexSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexSourceTraits.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeSourceTraits.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeTrackerSource.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiHookEvent.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeSourceTraits.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeTrackerSource.hpp"
#include "VazadarSessions/Layout/AgentsReconciler.hpp"
#include "VazadarSessions/Records/ProcessInspection.hpp"

namespace vazadar {

SessionTrackerEnvironment::SessionTrackerEnvironment()
    : sourceFactories{{AgentKind::claudeCode, ClaudeCodeSource::factory()}, {AgentKind::codex, CodexSource::factory()}},
      sourceTraits{{AgentKind::codex, codexSourceTraits},
                   {AgentKind::zcode, zcodeSourceTraits},
                   {AgentKind::kimiCode, kimiCodeSourceTraits},
                   {AgentKind::antigravity, antigravitySourceTraits}},
      hookDecoders{{AgentKind::kimiCode, [](const JSONValue& body, const std::string& event, Date receivedAt) {
                        return kimiHookEventFromJSON(body, event, receivedAt);
                    }},
                   {AgentKind::antigravity, [](const JSONValue& body, const std::string& event, Date receivedAt) {
                        return antigravityHookEventFromJSON(body, event, receivedAt);
                    }}} {}

SessionTimings SessionTrackerEnvironment::defaultTimings() {
    SessionTimings t;
    t.streamingWindow = 1.5;
    t.doneDecay = 180;
    t.startingWindow = 60;
    t.staleBusyAfter = 900;
    t.staleIdleAfter = 7200;
    t.removeAfter = 43200;
    t.subagentForgetAfter = 1800;
    return t;
}

bool defaultProcessIsAlive(int32_t pid) { return processExists(pid); }

SessionTrackerEnvironment SessionTrackerEnvironment::makeDefault() {
    SessionTrackerEnvironment env;
    std::filesystem::path config = claudeConfigDirectoryFromProcess();
    env.registryDirectory = config / "sessions";
    // The desktop app keeps its session metadata under its own application-support folder.
    env.desktopSessionsDirectory = AppPaths::home() / ".config" / "Claude" / "claude-code-sessions";
    env.claudeConfigDirectory = config;
    env.claudeDesktopIsRunning = [] { return isClaudeDesktopRunning(); };
    env.now = [] { return Date::now(); };
    env.uptime = [] { return monotonicSeconds(); };
    env.isAlive = defaultProcessIsAlive;
    env.processStart = [](int32_t pid) { return processStartDate(pid); };
    env.parentPID = [](int32_t pid) { return parentProcessID(pid); };
    env.processArguments = [](int32_t pid) -> std::optional<std::vector<std::string>> {
        auto area = processArgumentsData(pid);
        if (!area) return std::nullopt;
        auto parsed = ::vazadar::processArguments(*area);
        if (!parsed) return std::nullopt;
        return parsed->arguments;
    };
    env.makeAgentsRunner = [](const std::filesystem::path& cli) -> AgentsReconciler::Runner {
        return [cli] { return AgentsReconciler::run(cli, agentsOutputLimit, agentsTimeout); };
    };
    env.serverNow = [] { return Date::now(); };
    env.timings = defaultTimings();
    env.codex = CodexAppSource::Options::makeDefault();
    env.codexApprovals = CodexApprovalSource::Options::makeDefault();
    env.remoteCodexApprovals = [](const std::string& alias) -> std::optional<CodexApprovalSource::Options> {
        return CodexApprovalSource::Options::remote(alias);
    };
    env.codexDesktopBus = CodexDesktopBusSource::Options::makeDefault();
    env.sourceFactories[AgentKind::kimiCode] = KimiCodeTrackerSource::factory(KimiCodeSource::Options::makeDefault());
    env.sourceFactories[AgentKind::antigravity] =
        AntigravityTrackerSource::factory(AntigravitySource::Options::makeDefault());
    env.sourceFactories[AgentKind::zcode] = ZCodeTrackerSource::factory(ZCodeSource::Options::makeDefault());
    env.makeAdapterSource = []() -> std::shared_ptr<TrackerSource> { return ExternalAdapterSource::create({}, {}); };
    return env;
}

}  // namespace vazadar
