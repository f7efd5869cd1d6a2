#include <gtest/gtest.h>

#include <mutex>

#include "VazadarIntegration/Antigravity/AntigravityIntegrationFactory.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeIntegrationFactory.hpp"
#include "VazadarIntegration/Codex/CodexIntegrationFactory.hpp"
#include "VazadarIntegration/KimiCode/KimiCodeIntegrationFactory.hpp"
#include "VazadarIntegration/ZCode/ZCodeIntegrationFactory.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "tests/VazadarIntegration/HookScriptRun.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/TempHome.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> zcodeApp() { return fs::path("/opt/zcode/zcode"); }

}  // namespace

TEST(IntegrationFactories, EachCallBuildsAFreshIntegrationOfItsKind) {
    TempHome home;
    const std::vector<std::pair<std::shared_ptr<AgentIntegrating>, std::shared_ptr<AgentIntegrating>>> pairs = {
        {ClaudeCodeIntegrationFactory::make(), ClaudeCodeIntegrationFactory::make()},
        {CodexIntegrationFactory::make(), CodexIntegrationFactory::make()},
        {ZCodeIntegrationFactory::make(), ZCodeIntegrationFactory::make()},
        {AntigravityIntegrationFactory::make(), AntigravityIntegrationFactory::make()},
        {KimiCodeIntegrationFactory::make(), KimiCodeIntegrationFactory::make()},
    };
    const std::vector<AgentKind> kinds = {AgentKind::claudeCode, AgentKind::codex, AgentKind::zcode, AgentKind::antigravity,
                                          AgentKind::kimiCode};
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_NE(pairs[i].first, pairs[i].second);
        EXPECT_EQ(pairs[i].first->kind(), kinds[i]);
    }
    EXPECT_FALSE(AntigravityIntegrationFactory::make()->locate());
    EXPECT_EQ(AntigravityIntegrationFactory::make()->status(), IntegrationStatus::cliNotFound());
    EXPECT_EQ(KimiCodeIntegrationFactory::make()->status(), IntegrationStatus::cliNotFound());
    writeFile(home.root() / ".kimi-code/bin/kimi", "#!/bin/sh\n", fs::perms::owner_all);
    EXPECT_EQ(KimiCodeIntegrationFactory::make()->locate(), home.root() / ".kimi-code/bin/kimi");
    EXPECT_EQ(KimiCodeIntegrationFactory::make()->status(), IntegrationStatus::notInstalled());
}

TEST(IntegrationFactories, CodexSeesTheEnvironmentOfTheCall) {
    TempHome home;
    home.setVar("CODEX_HOME", (home.root() / "first").string());
    auto first = CodexIntegrationFactory::make([](CodexEnvironment& e) { e.locateApp = zcodeApp; });
    home.setVar("CODEX_HOME", (home.root() / "second").string());
    auto second = CodexIntegrationFactory::make([](CodexEnvironment& e) { e.locateApp = zcodeApp; });
    ASSERT_TRUE(first->install(HookEndpoint::unixSocket("/run/v/h.sock"), kToken));
    ASSERT_TRUE(second->install(HookEndpoint::unixSocket("/run/v/h.sock"), kToken));
    EXPECT_TRUE(fs::exists(home.root() / "first/hooks.json"));
    EXPECT_TRUE(fs::exists(home.root() / "second/hooks.json"));
}

// The ZCode hook installed through its factory into a temporary home: a permission request
// run through the installed script is held by the tracker, allowed there, and answered with
// ZCode's allow output; removal gives back the original bytes.
TEST(IntegrationFactories, ZCodeRequestHeldAndAllowedThroughTheTracker) {
    TempHome home;
    TempFolder run{"vzfr"};
    const fs::path config = home.root() / ".zcode/cli/config.json";
    const std::string original = "{\"theme\": \"dark\",\n \"hooks\": {\"enabled\": true}}\n";
    writeFile(config, original);

    SessionTrackerEnvironment environment;
    environment.registryDirectory = home.root() / ".claude/sessions";
    environment.claudeConfigDirectory = home.root() / ".claude";
    environment.claudeDesktopIsRunning = [] { return false; };
    environment.timings = SessionTrackerEnvironment::defaultTimings();
    environment.labelPrefix = "test.vazadar";
    auto tracker = SessionTracker::create(std::move(environment));
    std::mutex heldMutex;
    std::vector<AwayApprovalLifecycleEvent> held;
    tracker->setAwayApprovalObserver([&](const AwayApprovalLifecycleEvent& e) {
        std::lock_guard lock(heldMutex);
        held.push_back(e);
    });
    tracker->setApprovalAgents({AgentKind::zcode});
    SessionTrackingConfiguration configuration;
    configuration.hookToken = kToken;
    configuration.controlToken = kControlToken;
    configuration.enabledAgents = {AgentKind::zcode};
    configuration.hookSocketPath = (run.path() / "hooks.sock").string();
    auto started = tracker->start(configuration);
    ASSERT_TRUE(started) << started.error().description();
    const auto endpoint = tracker->hookEndpoint();
    ASSERT_TRUE(endpoint);

    auto zcode = ZCodeIntegrationFactory::make([](ZCodeEnvironment& e) { e.locateApp = zcodeApp; });
    ASSERT_EQ(zcode->install(*endpoint, kToken), IntegrationStatus::installed("1.0.1"));
    EXPECT_EQ(zcode->status(), IntegrationStatus::installed("1.0.1"));

    const fs::path script = AppPaths::applicationSupport() / "bin/vazadar-zcode-hook";
    const std::string request = R"({"session_id":"z1","hook_event_name":"PermissionRequest","cwd":"/work/p",)"
                                R"("tool_name":"Bash","tool_input":{"command":"make test"}})";
    auto pending = ScriptRun{script, {"PermissionRequest"}, request, home.root().string(), {}}.start();
    std::string requestID;
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard lock(heldMutex);
            for (const auto& e : held) {
                if (e.kind == AwayApprovalLifecycleEvent::Case::held) requestID = e.approval.requestID;
            }
            return !requestID.empty();
        },
        20));
    {
        std::lock_guard lock(heldMutex);
        EXPECT_EQ(held.front().sessionUID, "zcode/local/z1");
        EXPECT_EQ(held.front().approval.toolName, "Bash");
    }
    EXPECT_EQ(tracker->decideHeldApproval(requestID, true), ApprovalDecisionOutcome::delivered);
    auto out = *pending.get();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.stdout, R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})" "\n");

    ASSERT_TRUE(zcode->uninstall());
    EXPECT_EQ(readFile(config), original);
    tracker->stop();
}
