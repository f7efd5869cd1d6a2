// The controller's agent integrations and session focus, over the real registry, the real
// Claude Code integration with a stand-in `claude` command line in the temporary home, and the
// real hook server.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/SessionFocus/SessionFocus.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

// Logs its arguments, lists no plugins, answers its version and accepts every subcommand.
void installFakeClaude(const fs::path& home) {
    const auto log = (home / "claude-argv.log").string();
    writeFile(home / ".local/bin/claude",
              "#!/bin/sh\n"
              "printf '%s\\n' \"$*\" >> \"" + log + "\"\n"
              "if [ \"$1\" = --version ]; then echo '2.1.7 (Claude Code)'; exit 0; fi\n"
              "if [ \"$2\" = list ]; then echo '[]'; fi\n"
              "exit 0\n",
              fs::perms(0755));
}

std::optional<IntegrationStatus::Kind> claudeStatus(const AppController& controller) {
    const auto status = controller.adapterRegistry()->status();
    const auto found = status.find(AgentKind::claudeCode);
    if (found == status.end()) return std::nullopt;
    return found->second.kind();
}

fs::path pluginFile(const std::string& path) { return AppPaths::applicationSupport() / "claude-plugin" / path; }
// Present only while the keys may answer Claude Code's permission requests.
fs::path keypadApprover() { return pluginFile("vazadar/bin/vazadar-approve"); }
fs::path permissionRequestConfig() { return pluginFile("vazadar/hooks/curl/PermissionRequest.rc"); }

}  // namespace

TEST(AppControllerIntegrations, ANewUsersFirstRunInstallsClaudeCodeAndFollowsTheKeypadApprovalSetting) {
    ControllerRig rig({.onboarded = false, .autoTakeOver = false});
    installFakeClaude(rig.home.root());
    auto& controller = rig.make();
    controller.start();

    EXPECT_EQ(controller.cliURL(), std::optional<std::string>((rig.home.root() / ".local/bin/claude").string()));
    ASSERT_TRUE(rig.runUntil([&] { return controller.cliVersion().has_value(); }));
    EXPECT_EQ(*controller.cliVersion(), "2.1.7");

    // The start-up pass finds the plugin missing and installs it against the listening socket.
    ASSERT_TRUE(rig.runUntil([&] { return claudeStatus(controller) == IntegrationStatus::Kind::installed; }));
    EXPECT_TRUE(fs::exists(keypadApprover()));
    const auto rc = readFile(permissionRequestConfig());
    EXPECT_NE(rc.find(controller.hookSocketPath()), std::string::npos);
    EXPECT_NE(rc.find("wait=1"), std::string::npos);
    EXPECT_NE(readFile(rig.home.root() / "claude-argv.log").find("plugin install"), std::string::npos);
    EXPECT_TRUE(rig.defaults->boolean("vazadar.app.claudeAutoInstallAttempted").value_or(false));

    // Taking Claude Code out of the keypad-approval agents rewrites the plugin without its
    // keypad files; putting it back brings them back.
    rig.defaults->set(VazadarSettingsKey::approveFromKeypad, nlohmann::json(std::vector<std::string>{"codex"}));
    ASSERT_TRUE(rig.runUntil([&] { return !fs::exists(keypadApprover()); }));
    EXPECT_EQ(readFile(permissionRequestConfig()).find("wait=1"), std::string::npos);
    rig.defaults->set(VazadarSettingsKey::approveFromKeypad,
                      nlohmann::json(std::vector<std::string>{"codex", "claude-code"}));
    ASSERT_TRUE(rig.runUntil([&] { return fs::exists(keypadApprover()); }));
    EXPECT_NE(readFile(permissionRequestConfig()).find("wait=1"), std::string::npos);
}

TEST(AppControllerIntegrations, WithoutAClaudeCommandLineNothingIsInstalled) {
    ControllerRig rig({.onboarded = false, .autoTakeOver = false});
    auto& controller = rig.make();
    controller.start();
    EXPECT_EQ(controller.cliURL(), std::nullopt);
    ASSERT_TRUE(rig.runUntil([&] { return claudeStatus(controller).has_value(); }));
    EXPECT_EQ(*claudeStatus(controller), IntegrationStatus::Kind::cliNotFound);
    EXPECT_FALSE(fs::exists(permissionRequestConfig()));
    EXPECT_FALSE(rig.defaults->boolean("vazadar.app.claudeAutoInstallAttempted").value_or(false));
}

TEST(AppControllerIntegrations, FocusingASessionOpensItsLinkUnlessADemoScenePlaysOrItRunsElsewhere) {
    std::vector<std::string> opened;
    ControllerRigOptions options{.autoTakeOver = false};
    options.adjustSessionFocus = [&](SessionFocus::Dependencies& deps) {
        deps.openSessionURL = [&](const URL& url) {
            opened.push_back(url.absoluteString);
            return true;
        };
        deps.activateApp = [](const std::string&) { return std::optional<int32_t>(); };
        deps.activateHostOfPID = [](int32_t) { return false; };
    };
    ControllerRig rig(options);
    auto& controller = rig.make();

    auto local = session("s1", 0);
    local.openURL = URL::literal("https://claude.ai/code/s1");
    auto remote = session("s2", 1, SessionActivity::idle, "box");
    remote.openURL = URL::literal("https://claude.ai/code/s2");

    controller.focusSession(remote);
    EXPECT_TRUE(opened.empty());
    AppControllerTestAccess::setDemoScene(controller, "demo");
    controller.focusSession(local);
    EXPECT_TRUE(opened.empty());
    AppControllerTestAccess::setDemoScene(controller, std::nullopt);
    controller.focusSession(local);
    EXPECT_EQ(opened, std::vector<std::string>{"https://claude.ai/code/s1"});
}

namespace {

// Counts the errors the controller reports.
class ErrorTally final : public TelemetryRecording {
public:
    void start(std::function<TelemetrySample()>) override {}
    void preferencesChanged() override {}
    void shutdown() override {}
    void recordUIEvent(UICounter) override {}
    void recordError(ErrorCounter kind) override { errors.push_back(kind); }
    void recordApproval(bool) override {}
    void observe(std::span<const SessionSnapshot>) override {}
    bool isActive() const override { return true; }
    std::vector<ErrorCounter> errors;
};

std::optional<IntegrationStatus> shownStatus(const AppController& controller, const AgentKind& kind) {
    const auto status = controller.adapterRegistry()->status();
    const auto found = status.find(kind);
    if (found == status.end()) return std::nullopt;
    return found->second;
}

// Runs an action with a completion until it completes.
template <class Action>
bool complete(ControllerRig& rig, Action action) {
    auto done = std::make_shared<bool>(false);
    action([done] { *done = true; });
    return rig.runUntil([&] { return *done; });
}

size_t pluginListings(const fs::path& home) {
    const auto log = readFile(home / "claude-argv.log");
    size_t count = 0;
    for (size_t at = log.find("plugin list"); at != std::string::npos; at = log.find("plugin list", at + 1)) ++count;
    return count;
}

}  // namespace

TEST(AppControllerIntegrationActions, AFailedInstallShowsItsErrorAndIsCountedOnEveryCallThatEndsInError) {
    auto tally = std::make_shared<ErrorTally>();
    ControllerRigOptions options{.autoTakeOver = false};
    options.configure = [&](AppController::TestConfiguration& test) { test.telemetry = tally; };
    ControllerRig rig(options);
    // A token the hooks refuse: every install fails before it writes anything.
    rig.defaults->set(VazadarSettingsKey::hookToken, "a.b");
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.runUntil([&] { return shownStatus(controller, AgentKind::codex).has_value(); }));

    ASSERT_TRUE(complete(rig, [&](auto done) { controller.installIntegration(AgentKind::codex, done); }));
    const auto failed = shownStatus(controller, AgentKind::codex);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind(), IntegrationStatus::Kind::error);
    EXPECT_NE(AdapterRegistry::describe(*failed).find("Hook token"), std::string::npos);
    EXPECT_EQ(tally->errors, std::vector<ErrorCounter>{ErrorCounter::integrationInstall});

    // A second call while one runs installs nothing, yet still ends in the old error.
    auto firstDone = std::make_shared<bool>(false);
    controller.installIntegration(AgentKind::codex, [firstDone] { *firstDone = true; });
    ASSERT_TRUE(controller.adapterRegistry()->busy().contains(AgentKind::codex));
    bool secondDone = false;
    controller.installIntegration(AgentKind::codex, [&] { secondDone = true; });
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(tally->errors.size(), 2u);
    ASSERT_TRUE(rig.runUntil([&] { return *firstDone; }));
    EXPECT_EQ(tally->errors.size(), 3u);
    EXPECT_FALSE(controller.adapterRegistry()->busy().contains(AgentKind::codex));
}

TEST(AppControllerIntegrationActions, InstallingOrRemovingClaudeCodeClearsTheOnboardingNoticeWhateverTheOutcome) {
    ControllerRig rig({.autoTakeOver = false});
    auto& controller = rig.make();
    controller.start();
    for (const bool install : {true, false}) {
        controller.setClaudeOnboardingNotice(ClaudeOnboardingNotice::automaticInstallError);
        // Without a command line neither the install nor the removal can work.
        ASSERT_TRUE(complete(rig, [&](auto done) {
            if (install) controller.installIntegration(AgentKind::claudeCode, done);
            else controller.uninstallIntegration(AgentKind::claudeCode, done);
        }));
        EXPECT_EQ(controller.claudeOnboardingNotice(), std::nullopt) << (install ? "install" : "removal");
        EXPECT_NE(claudeStatus(controller), IntegrationStatus::Kind::installed);
    }
}

TEST(AppControllerIntegrationActions, InstallingAndRemovingClaudeCodeMovesItsShownStatus) {
    ControllerRig rig({.autoTakeOver = false});
    installFakeClaude(rig.home.root());
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(complete(rig, [&](auto done) { controller.installIntegration(AgentKind::claudeCode, done); }));
    EXPECT_EQ(claudeStatus(controller), IntegrationStatus::Kind::installed);
    EXPECT_TRUE(fs::exists(keypadApprover()));
    ASSERT_TRUE(complete(rig, [&](auto done) { controller.uninstallIntegration(AgentKind::claudeCode, done); }));
    EXPECT_EQ(claudeStatus(controller), IntegrationStatus::Kind::notInstalled);
}

TEST(AppControllerIntegrationActions, RefreshingClaudeCodeRereadsItsStatusAndTheVersionOfTheCommandLineFoundAtStart) {
    {
        ControllerRig rig({.autoTakeOver = false});
        auto& controller = rig.make();
        controller.start();
        ASSERT_TRUE(rig.runUntil([&] { return claudeStatus(controller) == IntegrationStatus::Kind::cliNotFound; }));
        // Installed after start: the status follows, the version waits for the next start.
        installFakeClaude(rig.home.root());
        ASSERT_TRUE(complete(rig, [&](auto done) { controller.refreshClaudeCodeStatus(done); }));
        EXPECT_EQ(claudeStatus(controller), IntegrationStatus::Kind::notInstalled);
        EXPECT_EQ(controller.cliURL(), std::nullopt);
        EXPECT_EQ(controller.cliVersion(), std::nullopt);
    }
    {
        ControllerRig rig({.autoTakeOver = false});
        installFakeClaude(rig.home.root());
        auto& controller = rig.make();
        controller.start();
        ASSERT_TRUE(rig.runUntil([&] { return controller.cliVersion().has_value(); }));
        // A command line that no longer answers its version leaves none.
        writeFile(rig.home.root() / ".local/bin/claude",
                  "#!/bin/sh\nif [ \"$1\" = --version ]; then exit 3; fi\necho '[]'\n", fs::perms(0755));
        ASSERT_TRUE(complete(rig, [&](auto done) { controller.refreshClaudeCodeStatus(done); }));
        EXPECT_EQ(controller.cliVersion(), std::nullopt);
    }
}

TEST(AppControllerIntegrationActions, SwitchingAnAgentOnRefreshesTheStatusesWhileSwitchingOffKeepsItsHooks) {
    ControllerRig rig({.autoTakeOver = false});
    installFakeClaude(rig.home.root());
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(complete(rig, [&](auto done) { controller.installIntegration(AgentKind::claudeCode, done); }));
    ASSERT_EQ(claudeStatus(controller), IntegrationStatus::Kind::installed);

    controller.setAgent(AgentKind::claudeCode, false);
    EXPECT_FALSE(controller.adapterRegistry()->enabledAgents().contains(AgentKind::claudeCode));
    EXPECT_EQ(AppPrefs(rig.defaults).disabledAgents(), std::set<std::string>{"claude-code"});
    EXPECT_TRUE(fs::exists(keypadApprover()));
    EXPECT_EQ(claudeStatus(controller), IntegrationStatus::Kind::installed);

    // Switched on again, every status is read afresh: the stand-in command line lists no plugin.
    const auto listings = pluginListings(rig.home.root());
    controller.setAgent(AgentKind::claudeCode, true);
    EXPECT_TRUE(AppPrefs(rig.defaults).disabledAgents().empty());
    ASSERT_TRUE(rig.runUntil([&] { return claudeStatus(controller) == IntegrationStatus::Kind::notInstalled; }));
    EXPECT_GT(pluginListings(rig.home.root()), listings);
}
