#include <gtest/gtest.h>

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarIntegration/Codex/CodexIntegration.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/VazadarIntegration/HookScriptRun.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

class CodexIntegrationTest : public ::testing::Test {
protected:
    CodexEnvironment environment() {
        CodexEnvironment env;
        env.codexHome = root / "codex";
        env.supportDirectory = root / "support";
        env.locateApp = [this]() -> std::optional<fs::path> {
            if (!codexFound) return std::nullopt;
            return fs::path("/usr/bin/codex");
        };
        env.expectedHook = [this] { return expected; };
        return env;
    }
    fs::path hooksFile() const { return root / "codex/hooks.json"; }
    const HookEndpoint endpoint = HookEndpoint::unixSocket("/run/v/h.sock");

    TempFolder root{"vzci"};
    bool codexFound = true;
    std::optional<std::pair<HookEndpoint, std::string>> expected;
    CodexIntegration integration{environment()};
};

}  // namespace

TEST_F(CodexIntegrationTest, InstallIntoAMissingFileAndRemoveEverything) {
    EXPECT_EQ(integration.status(), IntegrationStatus::notInstalled());
    auto installed = integration.install(endpoint, "tok");
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, IntegrationStatus::installed("1.3.2"));
    EXPECT_EQ(integration.status(), IntegrationStatus::installed("1.3.2"));
    EXPECT_FALSE(fs::exists(root / "codex/hooks.json.vazadar-bak"));
    EXPECT_EQ(permissionsOf(root / "support/bin"), 0700u);
    EXPECT_EQ(permissionsOf(root / "support/bin/vazadar-codex-hook"), 0700u);
    EXPECT_EQ(permissionsOf(root / "support/codex-hooks/Stop.curl"), 0600u);
    ASSERT_TRUE(integration.uninstall());
    EXPECT_FALSE(fs::exists(hooksFile()));
    EXPECT_FALSE(fs::exists(root / "support/bin"));
    EXPECT_FALSE(fs::exists(root / "support/codex-hooks"));
}

TEST_F(CodexIntegrationTest, ForeignHooksSurviveAndRemovalRestoresTheBackup) {
    const std::string user = "{\n  \"hooks\": {\n    \"Stop\": [{\"hooks\": [{\"type\": \"command\", \"command\": \"x\"}]}]\n  }\n}\n";
    writeFile(hooksFile(), user);
    ASSERT_TRUE(integration.install(endpoint, "tok"));
    EXPECT_EQ(readFile(root / "codex/hooks.json.vazadar-bak"), user);
    const std::string merged = readFile(hooksFile());
    const auto before = fs::last_write_time(hooksFile());
    ASSERT_TRUE(integration.install(endpoint, "tok"));
    EXPECT_EQ(readFile(hooksFile()), merged);
    EXPECT_EQ(fs::last_write_time(hooksFile()), before);
    ASSERT_TRUE(integration.uninstall());
    EXPECT_EQ(readFile(hooksFile()), user);
}

TEST_F(CodexIntegrationTest, UserAdditionAfterInstallIsKeptOnRemoval) {
    writeFile(hooksFile(), "{}");
    ASSERT_TRUE(integration.install(endpoint, "tok"));
    std::string edited = readFile(hooksFile());
    edited.insert(1, "\"mine\": 1, ");
    writeFile(hooksFile(), edited);
    ASSERT_TRUE(integration.uninstall());
    EXPECT_EQ(readFile(hooksFile()), "{\"mine\": 1}");
}

TEST_F(CodexIntegrationTest, SymlinkedHooksFileIsWrittenThroughItsLinkKeepingItsMode) {
    writeFile(root / "real/hooks.json", "{}", fs::perms(0640));
    fs::create_directories(root / "codex");
    fs::create_symlink(root / "real/hooks.json", hooksFile());
    ASSERT_TRUE(integration.install(endpoint, "tok"));
    EXPECT_TRUE(fs::is_symlink(hooksFile()));
    EXPECT_EQ(permissionsOf(root / "real/hooks.json"), 0640u);
    EXPECT_EQ(permissionsOf(root / "codex/hooks.json.vazadar-bak"), 0640u);
    EXPECT_NE(readFile(root / "real/hooks.json"), "{}");
    ASSERT_TRUE(integration.uninstall());
    EXPECT_TRUE(fs::is_symlink(hooksFile()));
    EXPECT_EQ(readFile(root / "real/hooks.json"), "{}");
}

TEST_F(CodexIntegrationTest, StatusFindsWhatIsMissingOrStale) {
    const auto outdated = IntegrationStatus::outdated(
        "The Vazadar hooks in Codex are incomplete or from another version; reinstall them");
    struct Case {
        const char* name;
        std::function<void()> damage;
        IntegrationStatus status;
    };
    const Case cases[] = {
        {"intact", [] {}, IntegrationStatus::installed("1.3.2")},
        {"curl file deleted", [&] { fs::remove(root / "support/codex-hooks/Stop.curl"); }, outdated},
        {"script byte changed", [&] { appendFile(root / "support/bin/vazadar-codex-hook", "#"); }, outdated},
        {"token changed in settings", [&] { expected = std::pair{endpoint, std::string("new")}; }, outdated},
        {"refused layout", [&] { writeFile(hooksFile(), "{\"hooks\": {}, \"hooks\": {}}"); },
         IntegrationStatus::error("Codex hooks.json has more than one \"hooks\" key")},
        {"codex gone", [&] { codexFound = false; }, IntegrationStatus::cliNotFound()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        codexFound = true;
        expected = std::pair{endpoint, std::string("tok")};
        ASSERT_TRUE(integration.install(endpoint, "tok"));
        c.damage();
        EXPECT_EQ(integration.status(), c.status);
        fs::remove(hooksFile());
    }
}

TEST_F(CodexIntegrationTest, TCPConfigurationsAreNotCurrent) {
    ASSERT_TRUE(integration.install(HookEndpoint::tcp(4000), "tok"));
    EXPECT_TRUE(integration.status().reason());
}

TEST_F(CodexIntegrationTest, RefusalsWriteNothing) {
    writeFile(hooksFile(), "{\"hooks\": {\"Stop\": {}}}");
    auto refused = integration.install(endpoint, "tok");
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, IntegrationStatus::error(
                            "Codex hooks.json has a \"Stop\" value that is not an array; Vazadar left it unchanged"));
    EXPECT_EQ(readFile(hooksFile()), "{\"hooks\": {\"Stop\": {}}}");
    EXPECT_FALSE(fs::exists(root / "support/bin"));
    auto badToken = integration.install(endpoint, "a.b");
    ASSERT_FALSE(badToken);
    EXPECT_EQ(badToken.error().description, "Hook token must be 1-128 characters of A-Z, a-z, 0-9, '-' or '_'");

    auto env = environment();
    env.supportDirectory = root / "sup$port";
    CodexIntegration dollar(env);
    auto unsafe = dollar.install(endpoint, "tok");
    ASSERT_FALSE(unsafe);
    EXPECT_EQ(unsafe.error().description, "The Vazadar support folder path " + (root / "sup$port/bin/vazadar-codex-hook").string() +
                                              " cannot be used in a Codex hook command");
    codexFound = false;
    fs::remove(hooksFile());
    EXPECT_EQ(*integration.install(endpoint, "tok"), IntegrationStatus::cliNotFound());
    EXPECT_FALSE(fs::exists(hooksFile()));
}

TEST(CodexEnvironment, CodexHomeFromTheEnvironment) {
    const auto home = AppPaths::home();
    EXPECT_EQ(CodexEnvironment::fromProcessEnvironment({{"CODEX_HOME", "~/work/codex"}}).codexHome, home / "work/codex");
    EXPECT_EQ(CodexEnvironment::fromProcessEnvironment({{"CODEX_HOME", ""}}).codexHome, home / ".codex");
    EXPECT_EQ(CodexEnvironment::fromProcessEnvironment({{"CODEX_HOME", "/c"}}).codexHome, fs::path("/c"));
}

// The installed script under dash against the real hook server.
class CodexScript : public CodexIntegrationTest {
protected:
    void SetUp() override {
        server = HookServer::create(recordingOptions(recorder));
        socket = (root / "h.sock").string();
        ASSERT_TRUE(server->listen(socket));
        ASSERT_TRUE(integration.install(HookEndpoint::unixSocket(socket), kToken));
    }
    void TearDown() override { server->stop(); }
    ScriptRun script(const std::string& event, std::string input) const {
        return ScriptRun{root / "support/bin/vazadar-codex-hook", {event}, std::move(input), root.string(), {}};
    }
    std::vector<Recorder::Hook> hooksThroughMarker() {
        EXPECT_EQ(script("Stop", R"({"session_id":"marker"})").run().status, 0);
        EXPECT_TRUE(recorder.waitUntil([&] {
            for (const auto& h : recorder.hooks)
                if (h.body.find("marker") != std::string::npos) return true;
            return false;
        }));
        auto hooks = recorder.hookList();
        hooks.pop_back();
        return hooks;
    }

    Recorder recorder;
    std::shared_ptr<HookServer> server;
    std::string socket;
};

TEST_F(CodexScript, PostsEventsUnderTheCodexRoute) {
    const std::string uuid = "0123abcd-0123-4567-89ab-0123456789AB";
    auto run = script("UserPromptSubmit", "{}");
    run.extraEnvironment = {{"CMUX_WORKSPACE_ID", uuid}, {"CMUX_PANEL_ID", uuid}};
    EXPECT_EQ(run.run().status, 0);
    EXPECT_EQ(script("SessionStart", R"({"session_id":"big","x":")" + std::string(100000, 'y') + "\"}\n\n").run().status, 0);
    auto hooks = hooksThroughMarker();
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[0].agent, "codex");
    EXPECT_EQ(hooks[0].event, "UserPromptSubmit");
    EXPECT_EQ(hooks[0].body, R"({"vazadar_cmux":{"panel":")" + uuid + R"(","workspace":")" + uuid + R"("}})");
    EXPECT_NE(hooks[1].body.find(std::string(100000, 'y')), std::string::npos);
}

TEST_F(CodexScript, UnknownEventsAndPermissionRequestsReadNothing) {
    EXPECT_EQ(script("Notification", "{}").run().status, 2);
    EXPECT_EQ(script("", "{}").run().status, 2);
    EXPECT_EQ(script("PermissionRequest", R"({"session_id":"p"})").run().status, 0);
    EXPECT_TRUE(hooksThroughMarker().empty());
}

TEST_F(CodexScript, FailedDeliveriesAndRefusedTokensAreLogged) {
    ASSERT_TRUE(integration.install(HookEndpoint::unixSocket(socket), "stale"));
    EXPECT_EQ(script("Stop", "{}").run().status, 0);
    server->stop();
    fs::remove(socket);
    EXPECT_EQ(script("Stop", "{}").run().status, 0);
    const std::string log = readFile(root / "support/hook-errors.log");
    EXPECT_NE(log.find(" curl exit 22\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" curl exit 7\n"), std::string::npos) << log;
    server = HookServer::create(recordingOptions(recorder));
}

TEST_F(CodexScript, ErrorLogIsEmptiedPastItsLimit) {
    server->stop();
    fs::remove(socket);
    struct Case {
        size_t size;
        bool emptied;
    };
    for (const Case& c : {Case{4096, false}, Case{4097, true}}) {
        writeFile(root / "support/hook-errors.log", std::string(c.size, 'x'));
        EXPECT_EQ(script("Stop", "{}").run().status, 0);
        const std::string log = readFile(root / "support/hook-errors.log");
        EXPECT_EQ(log.starts_with("x"), !c.emptied) << c.size;
        EXPECT_TRUE(log.ends_with(" curl exit 7\n")) << c.size;
    }
    server = HookServer::create(recordingOptions(recorder));
}
