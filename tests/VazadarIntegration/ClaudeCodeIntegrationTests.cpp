#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VazadarIntegration/Claude/ClaudeCodeIntegration.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

// A stand-in `claude` command line: logs CLAUDE_CONFIG_DIR and its arguments, prints the
// plugin list in list.json, and fails a subcommand named in fail-<subcommand> with its text.
std::string fakeClaude(const fs::path& state) {
    const std::string s = state.string();
    return "#!/bin/sh\n"
           "printf '%s|%s\\n' \"$CLAUDE_CONFIG_DIR\" \"$*\" >> \"" + s + "/argv.log\"\n"
           "if [ -f \"" + s + "/fail-$2\" ]; then cat \"" + s + "/fail-$2\"; exit 1; fi\n"
           "if [ \"$2\" = list ]; then cat \"" + s + "/list.json\"; fi\n"
           "exit 0\n";
}

std::string listed(const std::string& version, bool enabled) {
    return "Plugins:\n[{\"id\":\"other@x\"},{\"id\":\"vazadar@vazadar\",\"version\":\"" + version +
           "\",\"enabled\":" + (enabled ? "true" : "false") + "}]\n";
}

class ClaudeCodeIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(root / "state/list.json", "[]");
        writeFile(root / "bin/claude", fakeClaude(root / "state"), fs::perms(0755));
        server = HookServer::create(recordingOptions(recorder));
        socket = (root / "h.sock").string();
        ASSERT_TRUE(server->listen(socket));
    }
    void TearDown() override {
        if (server) server->stop();
    }
    ClaudeCodeEnvironment environment() {
        ClaudeCodeEnvironment env;
        env.home = root / "home";
        env.configDirectory = root / "config";
        env.marketplaceDirectory = root / "support/claude-plugin";
        env.locateCLI = [this]() -> std::optional<fs::path> {
            if (!cliFound) return std::nullopt;
            return root / "bin/claude";
        };
        env.approvesFromKeypad = [this] { return keypad; };
        return env;
    }
    std::vector<std::string> commands() {
        std::vector<std::string> out;
        std::string log = fs::exists(root / "state/argv.log") ? readFile(root / "state/argv.log") : "";
        for (size_t at = 0; at < log.size();) {
            auto nl = log.find('\n', at);
            out.push_back(log.substr(at, nl - at));
            at = nl + 1;
        }
        fs::remove(root / "state/argv.log");
        return out;
    }
    HookEndpoint endpoint() const { return HookEndpoint::unixSocket(socket); }
    std::string config() const { return (root / "config").string(); }

    TempFolder root{"vzcc"};
    Recorder recorder;
    std::shared_ptr<HookServer> server;
    std::string socket;
    bool cliFound = true;
    bool keypad = true;
    ClaudeCodeIntegration integration{environment()};
};

}  // namespace

TEST_F(ClaudeCodeIntegrationTest, WithoutTheCommandLineNothingIsWritten) {
    cliFound = false;
    EXPECT_EQ(integration.status(), IntegrationStatus::cliNotFound());
    EXPECT_EQ(*integration.install(endpoint(), kToken), IntegrationStatus::cliNotFound());
    EXPECT_FALSE(fs::exists(root / "support/claude-plugin"));
    auto invalid = integration.install(HookEndpoint::tcp(0), kToken);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().description, "Hook port 0 is outside 1...65535");
}

TEST_F(ClaudeCodeIntegrationTest, InstallsThroughTheCommandLineAndChecksTheServer) {
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    commands();
    EXPECT_EQ(*integration.install(endpoint(), kToken), IntegrationStatus::installed("1.2.1"));
    const std::string market = (root / "support/claude-plugin").string();
    EXPECT_EQ(commands(), (std::vector<std::string>{config() + "|plugin list --json", config() + "|plugin marketplace add " + market,
                                                     config() + "|plugin install vazadar@vazadar",
                                                     config() + "|plugin list --json"}));
    EXPECT_EQ(integration.lastLog().front(), "claude plugin list --json -> 0");

    writeFile(root / "state/list.json", listed("1.2.1", true));
    EXPECT_EQ(integration.status(), IntegrationStatus::installed("1.2.1"));

    // An identical reinstall keeps the version and runs no update.
    commands();
    EXPECT_EQ(*integration.install(endpoint(), kToken), IntegrationStatus::installed("1.2.1"));
    for (const auto& line : commands()) EXPECT_EQ(line.find("update"), std::string::npos) << line;

    // Keypad approvals switched off: the leftover approval files read as outdated until reinstalled.
    keypad = false;
    EXPECT_TRUE(integration.status().reason());
    EXPECT_EQ(*integration.install(endpoint(), kToken), IntegrationStatus::installed("1.2.2"));
    EXPECT_FALSE(fs::exists(root / "support/claude-plugin/vazadar/bin/vazadar-ask"));
    writeFile(root / "state/list.json", listed("1.2.2", true));
    EXPECT_EQ(integration.status(), IntegrationStatus::installed("1.2.2"));
}

TEST_F(ClaudeCodeIntegrationTest, StatusReportsTheServersAnswer) {
    ASSERT_TRUE(integration.install(endpoint(), kToken));
    writeFile(root / "state/list.json", listed("1.2.1", true));
    auto wrong = integration.install(endpoint(), "other");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(integration.status(), IntegrationStatus::error(
                                        "Vazadar's hook server rejected the plugin's token (HTTP 404); reinstall the Claude Code plugin"));
    server->stop();
    server.reset();
    fs::remove(socket);
    EXPECT_EQ(integration.status(),
              IntegrationStatus::error("Vazadar's hook server is not reachable at " + socket + " (no response (curl exit 7))"));
}

TEST_F(ClaudeCodeIntegrationTest, FallsBackToSettingsWhenTheCommandLineFails) {
    writeFile(root / "state/fail-marketplace", "boom");
    EXPECT_EQ(*integration.install(endpoint(), kToken), IntegrationStatus::installed("1.2.1"));
    auto log = integration.lastLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "CLI failed, editing settings.json instead: marketplace add: boom"), log.end());
    auto settings = nlohmann::json::parse(readFile(root / "config/settings.json"));
    EXPECT_EQ(settings["enabledPlugins"]["vazadar@vazadar"], true);
    EXPECT_EQ(settings["extraKnownMarketplaces"]["vazadar"]["source"]["path"], (root / "support/claude-plugin").string());
    // Not listed by the command line but enabled in settings: the manifest's version.
    EXPECT_EQ(integration.status(), IntegrationStatus::installed("1.2.1"));

    writeFile(root / "state/fail-uninstall", "plugin not found");
    writeFile(root / "state/fail-marketplace", "marketplace not found");
    EXPECT_TRUE(integration.uninstall());
    settings = nlohmann::json::parse(readFile(root / "config/settings.json"));
    EXPECT_TRUE(settings["enabledPlugins"].empty());
    EXPECT_TRUE(settings["extraKnownMarketplaces"].empty());
}

TEST_F(ClaudeCodeIntegrationTest, EnablesADisabledPlugin) {
    writeFile(root / "state/list.json", listed("1.2.1", false));
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    writeFile(root / "state/fail-enable", "Plugin is already enabled");
    commands();
    // The stand-in still lists it disabled afterwards, which the final check reports.
    auto install = integration.install(endpoint(), kToken);
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error().description, "Claude Code reports the Vazadar plugin as disabled after install");
    const auto lines = commands();
    EXPECT_NE(std::find(lines.begin(), lines.end(), config() + "|plugin enable vazadar@vazadar"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), config() + "|plugin install vazadar@vazadar"), lines.end());
}

TEST_F(ClaudeCodeIntegrationTest, SessionsStartedBeforeTheHooksNeedARestart) {
    const auto started = processStartTimeUnix(CurrentProcess::id());
    ASSERT_TRUE(started);
    writeFile(root / "config/sessions/a.json",
              "{\"pid\":" + std::to_string(CurrentProcess::id()) + ",\"startedAt\":" + std::to_string(int64_t(*started * 1000)) + "}");
    writeFile(root / "config/sessions/dead.json", "{\"pid\":2147483647,\"startedAt\":1}");
    writeFile(root / "state/list.json", listed("1.2.1", true));
    EXPECT_EQ(*integration.install(endpoint(), kToken), IntegrationStatus::needsRestartOfSessions());
    EXPECT_EQ(integration.sessionsPredatingHooksPids(), (std::set<int32_t>{CurrentProcess::id()}));
    fs::remove(root / "config/sessions/a.json");
    EXPECT_EQ(integration.status(), IntegrationStatus::installed("1.2.1"));
    EXPECT_EQ(integration.sessionsPredatingHooksPids(), std::set<int32_t>{});
}

TEST(ClaudeCodeCLI, ReadsThePluginList) {
    struct Case {
        std::string output;
        PluginState state;
    };
    const Case cases[] = {
        {"notice\n[{\"id\":\"vazadar@vazadar\",\"version\":\"1.2.3\",\"enabled\":true}]", PluginState::listed("1.2.3", true)},
        {"[{\"id\":\"vazadar@vazadar\"}]", PluginState::listed("unknown", false)},
        {"[{\"id\":\"vazadar@vazadar\",\"enabled\":1}]", PluginState::listed("unknown", false)},
        {"[{\"id\":\"vazadar@vazadar\",\"version\":\"1\"},{\"id\":\"vazadar@vazadar\",\"version\":\"2\"}]",
         PluginState::listed("1", false)},
        {"[]", PluginState::notListed()},
        {"[1, {\"id\": 3}]", PluginState::notListed()},
        {"no list", PluginState::listingFailed()},
        {"[oops", PluginState::listingFailed()},
        {"{\"a\":[1]}", PluginState::listingFailed()},
    };
    for (const auto& c : cases) EXPECT_EQ(ClaudeCodeCLI::parsePluginList(c.output, "vazadar@vazadar"), c.state) << c.output;
    EXPECT_EQ(bumpedPluginVersion("1.2.7"), "1.2.8");
    EXPECT_EQ(bumpedPluginVersion("2.0"), "2.1");
    EXPECT_EQ(bumpedPluginVersion("x"), "1.0.1");
}

TEST(ClaudeSelfTest, TCPPingAgainstTheHookServer) {
    Recorder recorder;
    auto server = HookServer::create(recordingOptions(recorder));
    const uint16_t port = *server->listen(0);
    EXPECT_EQ(ClaudeSelfTest::tcp(port, kToken, 1), SelfTestResult::reachable());
    EXPECT_EQ(ClaudeSelfTest::tcp(port, "wrong", 1), SelfTestResult::tokenRejected(404));
    server->stop();
    EXPECT_EQ(ClaudeSelfTest::tcp(port, kToken, 1).kind, SelfTestResult::Kind::unreachable);
    EXPECT_TRUE(recorder.hookList().empty());
}
