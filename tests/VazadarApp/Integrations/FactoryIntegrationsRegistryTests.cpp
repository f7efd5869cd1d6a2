#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "VazadarIntegration/Antigravity/AntigravityIntegrationFactory.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeIntegrationFactory.hpp"
#include "VazadarIntegration/Codex/CodexIntegrationFactory.hpp"
#include "VazadarIntegration/KimiCode/KimiCodeIntegrationFactory.hpp"
#include "VazadarIntegration/ZCode/ZCodeIntegrationFactory.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/TempHome.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace fs = std::filesystem;

// The registry drives the five integrations the factories build: ZCode's hook goes into the
// temporary home and comes out again, leaving ZCode's original bytes.
TEST(FactoryIntegrationsRegistry, InstallsAndRemovesZCodesHook) {
    TempHome home;
    const fs::path config = home.root() / ".zcode/cli/config.json";
    const std::string original = "{\"theme\" : \"dark\"}";
    writeFile(config, original);
    RunLoopMainQueue main;
    AdapterRegistry::Tracker tracker;
    tracker.setEnabledAgents = [](std::unordered_set<AgentKind>) {};
    tracker.hookHealth = [](const AgentKind&) { return AgentHookHealth{}; };
    auto registry = AdapterRegistry::create(
        main, std::make_shared<PreferencesStore>(home.root() / "prefs.json"), tracker,
        {ClaudeCodeIntegrationFactory::make(), CodexIntegrationFactory::make(),
         ZCodeIntegrationFactory::make([](ZCodeEnvironment& e) { e.locateApp = [] { return std::optional<fs::path>("/opt/zcode"); }; }),
         AntigravityIntegrationFactory::make(), KimiCodeIntegrationFactory::make()});
    for (const auto& kind : {AgentKind::claudeCode, AgentKind::codex, AgentKind::zcode, AgentKind::antigravity, AgentKind::kimiCode}) {
        ASSERT_TRUE(registry->builtinAdapter(kind)->integration()) << kind.rawValue;
    }
    auto wait = [&](const std::function<void(ServiceCompletion)>& start) {
        bool done = false;
        start([&] { done = true; });
        ASSERT_TRUE(main.runUntil([&] { return done; }, defaultWaitLimit));
    };
    const auto socket = HookEndpoint::unixSocket((home.root() / "h.sock").string());
    wait([&](auto done) { registry->install(AgentKind::zcode, socket, "tok", done); });
    EXPECT_EQ(registry->status().at(AgentKind::zcode), IntegrationStatus::installed("1.0.1"));
    EXPECT_NE(readFile(config).find("vazadar-zcode-hook"), std::string::npos);
    wait([&](auto done) { registry->refreshStatuses(done); });
    EXPECT_EQ(registry->status().at(AgentKind::antigravity), IntegrationStatus::cliNotFound());
    wait([&](auto done) { registry->uninstall(AgentKind::zcode, done); });
    EXPECT_EQ(readFile(config), original);
}
