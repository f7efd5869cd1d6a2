// A new user's first run: the registry and the real integrations on temp homes install both
// agents' hooks, then one Claude Code turn runs through the installed scripts into the tracker.
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Integrations/IntegrationActions.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeIntegration.hpp"
#include "VazadarIntegration/Codex/CodexIntegration.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

namespace fs = std::filesystem;

class StartupPass : public TrackerTest {
protected:
    void SetUp() override {
        make(environment());
        tracker->setApprovalAgents({AgentKind::claudeCode});
        auto config = configuration();
        config.hookSocketPath = socketDir.string() + "/run/hooks.sock";
        ASSERT_TRUE(tracker->start(config));

        const std::string state = (home.path() / "state").string();
        writeFile(home.path() / "state/list.json", "[]");
        writeFile(home.path() / "bin/claude",
                  "#!/bin/sh\nif [ \"$2\" = list ]; then cat \"" + state + "/list.json\"; fi\nexit 0\n", fs::perms(0755));

        ClaudeCodeEnvironment claudeEnv;
        claudeEnv.home = home.path();
        claudeEnv.configDirectory = home.path() / ".claude";
        claudeEnv.marketplaceDirectory = home.path() / "support/claude-plugin";
        claudeEnv.locateCLI = [this] { return std::optional<fs::path>(home.path() / "bin/claude"); };
        CodexEnvironment codexEnv;
        codexEnv.codexHome = home.path() / ".codex";
        codexEnv.supportDirectory = home.path() / "support";
        codexEnv.locateApp = [] { return std::optional<fs::path>("/usr/bin/codex"); };
        defaults = std::make_shared<PreferencesStore>(home.path() / "prefs.json");
        registry = AdapterRegistry::create(
            main, defaults,
            {[this](std::unordered_set<AgentKind> agents) { tracker->setEnabledAgents(std::move(agents)); },
             [this](const AgentKind& kind) { return tracker->hookHealth(kind); }},
            {std::make_shared<ClaudeCodeIntegration>(claudeEnv), std::make_shared<CodexIntegration>(codexEnv), nullptr, nullptr,
             nullptr});
        actions = std::make_unique<IntegrationActions>(
            main, IntegrationActions::Dependencies{registry, [this] { return tracker->hookEndpoint(); },
                                                   socketDir.path() / "unused.sock", [] { return std::string(kToken); },
                                                   [this] {
                                                       tracker->setExpectedHookAgents(
                                                           IntegrationActions::expectedHookAgents(registry->status()));
                                                   }});
    }
    void TearDown() override {
        actions.reset();
        registry.reset();
        release();
    }
    void wait(const std::function<void(std::function<void()>)>& start) {
        bool done = false;
        start([&] { done = true; });
        ASSERT_TRUE(main.runUntil([&] { return done; }, defaultWaitLimit));
    }
    ProcessRunRequest script(const std::string& name, const std::vector<std::string>& arguments, const std::string& body) {
        ProcessRunRequest r;
        r.executable = "/bin/sh";
        r.arguments = {(home.path() / "support/claude-plugin/vazadar/bin" / name).string()};
        r.arguments.insert(r.arguments.end(), arguments.begin(), arguments.end());
        r.environment = std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}, {"HOME", home.string()}};
        r.input = body;
        return r;
    }
    std::string body(const std::string& event, const std::string& extra) {
        return R"({"session_id":"s1","hook_event_name":")" + event + R"(","cwd":"/work/p")" + extra + "}";
    }

    TempFolder socketDir;
    RunLoopMainQueue main;
    std::shared_ptr<PreferencesStore> defaults;
    std::shared_ptr<AdapterRegistry> registry;
    std::unique_ptr<IntegrationActions> actions;
};

}  // namespace

TEST_F(StartupPass, FirstRunInstallsBothAgentsAndATurnReachesTheTracker) {
    wait([&](auto done) { registry->refreshStatuses(done); });
    auto status = registry->status();
    EXPECT_EQ(status.at(AgentKind::claudeCode), IntegrationStatus::notInstalled());
    EXPECT_EQ(status.at(AgentKind::codex), IntegrationStatus::notInstalled());

    wait([&](auto done) { actions->installIntegration(AgentKind::claudeCode, done); });
    wait([&](auto done) { actions->installIntegration(AgentKind::codex, done); });
    writeFile(home.path() / "state/list.json", R"([{"id":"vazadar@vazadar","version":"1.2.1","enabled":true}])");
    wait([&](auto done) { registry->refreshStatuses(done); });
    wait([&](auto done) { registry->upgradeOutdated(*tracker->hookEndpoint(), kToken, done); });
    status = registry->status();
    EXPECT_EQ(status.at(AgentKind::claudeCode), IntegrationStatus::installed("1.2.1"));
    EXPECT_EQ(status.at(AgentKind::codex), IntegrationStatus::installed("1.3.2"));
    EXPECT_EQ(readFile(home.path() / ".codex/hooks.json").find("vazadar-codex-hook") != std::string::npos, true);

    writeFile(transcriptPath("s1"), R"({"type":"custom-title","customTitle":"Fix the parser"})" "\n");
    clock.advance(1);
    ASSERT_TRUE(ProcessRunner::runBlocking(script("vazadar-claude-hook", {"SessionStart"}, body("SessionStart", R"(,"source":"startup")"))));
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "s1") != nullptr; }));
    clock.advance(1);
    ASSERT_TRUE(ProcessRunner::runBlocking(script("vazadar-claude-hook", {"UserPromptSubmit"}, body("UserPromptSubmit", R"(,"prompt":"fix it")"))));
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        const auto* s = findSession(list, "s1");
        return s && s->activity == SessionActivity::thinking;
    }));

    clock.advance(1);
    auto held = ProcessRunner::run(
        script("vazadar-approve", {}, body("PermissionRequest", R"(,"tool_name":"Bash","tool_input":{"command":"make test"})")));
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        const auto* s = findSession(list, "s1");
        return s && s->pendingApproval;
    }));
    const auto pending = *findSession(recorder.all().back(), "s1")->pendingApproval;
    EXPECT_EQ(tracker->decideHeldApproval(pending.requestID, true), ApprovalDecisionOutcome::delivered);
    auto out = held.get();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->stdout, R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})" "\n");
}

}  // namespace vazadar::testing
