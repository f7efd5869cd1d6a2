#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Integrations/IntegrationActions.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeIntegration.hpp"
#include "VazadarIntegration/Codex/CodexIntegration.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

const std::string trust = "Trust Vazadar in Codex \xe2\x80\xba Settings \xe2\x80\xba Hooks";

class AdapterRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { build(); }
    void build() {
        defaults = std::make_shared<PreferencesStore>(root / "prefs.json");
        if (!disabled.empty()) defaults->set("disabledAgents", nlohmann::json(disabled));
        CodexEnvironment codexEnv;
        codexEnv.codexHome = root / "codex";
        codexEnv.supportDirectory = root / "support";
        codexEnv.locateApp = [] { return std::optional<fs::path>("/usr/bin/codex"); };
        ClaudeCodeEnvironment claudeEnv;
        claudeEnv.home = root / "home";
        claudeEnv.configDirectory = root / "claude";
        claudeEnv.marketplaceDirectory = root / "support/claude-plugin";
        claudeEnv.locateCLI = [] { return std::optional<fs::path>(); };
        AdapterRegistry::Tracker tracker;
        tracker.setEnabledAgents = [this](std::unordered_set<AgentKind> agents) { told.push_back(agents); };
        tracker.hookHealth = [this](const AgentKind&) { return health; };
        registry = AdapterRegistry::create(main, defaults, tracker,
                                           {std::make_shared<ClaudeCodeIntegration>(claudeEnv),
                                            std::make_shared<CodexIntegration>(codexEnv), nullptr, nullptr, nullptr},
                                           [this] { return clock; });
        registry->setOnChange([this] { ++changes; });
    }
    void wait(const std::function<void(ServiceCompletion)>& start) {
        bool done = false;
        start([&] { done = true; });
        ASSERT_TRUE(main.runUntil([&] { return done; }, defaultWaitLimit));
    }
    std::optional<IntegrationStatus> shown(const AgentKind& kind) {
        auto status = registry->status();
        auto found = status.find(kind);
        if (found == status.end()) return std::nullopt;
        return found->second;
    }

    TempFolder root{"vzar"};
    RunLoopMainQueue main;
    std::vector<std::string> disabled;
    std::shared_ptr<PreferencesStore> defaults;
    std::vector<std::unordered_set<AgentKind>> told;
    AgentHookHealth health;
    Date clock = Date::fromUnix(1000);
    int changes = 0;
    std::shared_ptr<AdapterRegistry> registry;
    const HookEndpoint socket = HookEndpoint::unixSocket("/run/v/h.sock");
};

}  // namespace

TEST_F(AdapterRegistryTest, SwitchesFollowTheSettingAndAreWrittenBack) {
    disabled = {"kimi-code"};
    build();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(registry->enabledAgents(), (AdapterRegistering::AgentSet{"claude-code", "codex", "zcode", "antigravity"}));
    ASSERT_EQ(registry->adapters().size(), 5u);
    EXPECT_FALSE(registry->builtinAdapter(AgentKind::zcode)->integration());

    registry->setAdapterEnabled(AgentKind::codex, true);
    EXPECT_TRUE(told.empty());
    registry->setAdapterEnabled(AgentKind::codex, false);
    EXPECT_EQ(defaults->stringArray("disabledAgents"), (std::vector<std::string>{"codex", "kimi-code"}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (std::unordered_set<AgentKind>{"claude-code", "zcode", "antigravity"}));

    const auto on = registry->applyEnabledAgents({"claude-code", "codex", "kimi-code"});
    EXPECT_EQ(on, (std::vector<AgentKind>{"codex", "kimi-code"}));
    EXPECT_EQ(registry->enabledAgents(), (AdapterRegistering::AgentSet{"claude-code", "codex", "kimi-code"}));
}

TEST_F(AdapterRegistryTest, InstallRefreshAndRemove) {
    wait([&](auto done) { registry->refreshStatuses(done); });
    EXPECT_EQ(shown(AgentKind::claudeCode), IntegrationStatus::cliNotFound());
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::notInstalled());
    EXPECT_FALSE(shown(AgentKind::zcode));

    bool done = false;
    registry->install(AgentKind::codex, socket, "tok", [&] { done = true; });
    EXPECT_TRUE(registry->busy().contains(AgentKind::codex));
    // A second operation on a busy agent returns at once.
    bool second = false;
    registry->uninstall(AgentKind::codex, [&] { second = true; });
    EXPECT_TRUE(second);
    ASSERT_TRUE(main.runUntil([&] { return done; }, defaultWaitLimit));
    EXPECT_TRUE(registry->busy().empty());
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::installed("1.3.2"));
    EXPECT_EQ(IntegrationActions::expectedHookAgents(registry->status()), std::unordered_set<AgentKind>{"codex"});

    const int before = changes;
    registry->publishStatus(AgentKind::codex);
    EXPECT_EQ(changes, before);

    wait([&](auto done) { registry->uninstall(AgentKind::codex, done); });
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::notInstalled());
    EXPECT_FALSE(fs::exists(root / "codex/hooks.json"));
}

TEST_F(AdapterRegistryTest, UpgradePassReinstallsOnceAndShowsTheTrustNotice) {
    wait([&](auto done) { registry->install(AgentKind::codex, socket, "tok", done); });
    auto damage = [&] {
        fs::remove(root / "support/codex-hooks/Stop.curl");
        wait([&](auto done) { registry->refreshStatuses(done); });
        ASSERT_TRUE(shown(AgentKind::codex)->reason());
    };
    damage();
    wait([&](auto done) { registry->upgradeOutdated(socket, "tok", done); });
    EXPECT_EQ(registry->reported(AgentKind::codex), IntegrationStatus::installed("1.3.2"));
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::needsReview(trust));

    // A hook at the very instant of the rewrite does not clear the notice; a later one does.
    health.lastHookAt = clock;
    registry->updateHookHealth();
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::needsReview(trust));
    health.lastHookAt = clock.addingTimeInterval(1);
    registry->updateHookHealth();
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::installed("1.3.2"));
    // Turns without hooks bring it back.
    health.unhookedTurnSince = clock;
    registry->updateHookHealth();
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::needsReview(trust));
    health.unhookedTurnSince.reset();
    registry->updateHookHealth();

    // Tried once per run, until the agent is switched off and on.
    damage();
    wait([&](auto done) { registry->upgradeOutdated(socket, "tok", done); });
    EXPECT_TRUE(registry->reported(AgentKind::codex)->reason());
    registry->setAdapterEnabled(AgentKind::codex, false);
    wait([&](auto done) { registry->upgradeOutdated(socket, "tok", done); });
    EXPECT_TRUE(registry->reported(AgentKind::codex)->reason());
    registry->setAdapterEnabled(AgentKind::codex, true);
    wait([&](auto done) { registry->upgradeOutdated(HookEndpoint::tcp(5), "tok", done); });
    EXPECT_TRUE(registry->reported(AgentKind::codex)->reason()) << "a TCP endpoint upgrades nothing";
    registry->setAdapterEnabled(AgentKind::codex, false);
    registry->setAdapterEnabled(AgentKind::codex, true);
    wait([&](auto done) { registry->upgradeOutdated(socket, "tok", done); });
    EXPECT_EQ(registry->reported(AgentKind::codex), IntegrationStatus::installed("1.3.2"));
}

TEST_F(AdapterRegistryTest, KeypadRewriteOnlyForInstalledAgentsAndErrorsShowUnchanged) {
    wait([&](auto done) { registry->refreshStatuses(done); });
    wait([&](auto done) { registry->reinstallForKeypadApproval(AgentKind::codex, socket, "tok", done); });
    EXPECT_FALSE(fs::exists(root / "codex/hooks.json"));
    registry->setReported(AgentKind::codex, IntegrationStatus::needsRestartOfSessions());
    wait([&](auto done) { registry->reinstallForKeypadApproval(AgentKind::codex, socket, "tok", done); });
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::needsReview(trust));

    wait([&](auto done) { registry->install(AgentKind::codex, socket, "a.b", done); });
    EXPECT_EQ(shown(AgentKind::codex),
              IntegrationStatus::error("Hook token must be 1-128 characters of A-Z, a-z, 0-9, '-' or '_'"));
}

TEST_F(AdapterRegistryTest, PalettesPreferBuiltInsAndDropStateColoursOnAHueOverride) {
    AgentDescriptor outside = AgentDescriptor::builtIns()[1];
    outside.palette.baseHue = 1;
    AgentDescriptor extra = outside;
    extra.id = "com.example.agent";
    auto palettes = registry->agentPalettes({{AgentKind::claudeCode, 200.0}}, true, {outside, extra});
    EXPECT_EQ(palettes.size(), 6u);
    EXPECT_EQ(palettes[AgentKind::claudeCode].baseHue, 200.0);
    EXPECT_FALSE(palettes[AgentKind::claudeCode].states);
    EXPECT_TRUE(palettes[AgentKind::claudeCode].anchorAttention);
    EXPECT_EQ(palettes[AgentKind::codex].baseHue, AgentDescriptor::builtIns()[1].palette.baseHue);
    EXPECT_EQ(palettes["com.example.agent"].baseHue, 1.0);
}

TEST_F(AdapterRegistryTest, ActionsChooseTheEndpointAndRefreshExpectedAgents) {
    int updates = 0;
    std::optional<HookEndpoint> trackerEndpoint;
    IntegrationActions actions(main, {registry, [&] { return trackerEndpoint; }, root / "hook.sock", [] { return std::string("tok"); },
                                      [&] { ++updates; }});
    EXPECT_EQ(actions.endpoint(), HookEndpoint::unixSocket((root / "hook.sock").string()));
    trackerEndpoint = socket;
    EXPECT_EQ(actions.endpoint(), socket);
    bool done = false;
    actions.installIntegration(AgentKind::codex, [&] { done = true; });
    ASSERT_TRUE(main.runUntil([&] { return done; }, defaultWaitLimit));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(shown(AgentKind::codex), IntegrationStatus::installed("1.3.2"));
    done = false;
    actions.refreshClaudeCodeStatus([&] { done = true; });
    ASSERT_TRUE(main.runUntil([&] { return done; }, defaultWaitLimit));
    EXPECT_EQ(shown(AgentKind::claudeCode), IntegrationStatus::cliNotFound());
    EXPECT_FALSE(actions.claudeCodeVersion());
    done = false;
    actions.uninstallIntegration(AgentKind::codex, [&] { done = true; });
    ASSERT_TRUE(main.runUntil([&] { return done; }, defaultWaitLimit));
    EXPECT_EQ(updates, 2);
}
