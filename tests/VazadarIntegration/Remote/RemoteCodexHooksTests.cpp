#include <gtest/gtest.h>

#include <sys/stat.h>

#include "VazadarIntegration/Remote/RemoteCodexHooksScript.hpp"
#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarIntegration/Remote/RemoteSpoolScript.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/VazadarIntegration/Remote/FakeSSH.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

class RemoteCodexHooksTest : public ::testing::Test {
protected:
    fs::path hooks() const { return ssh.home() / ".codex/hooks.json"; }
    fs::path helper() const { return ssh.home() / ".local/share/vazadar/remote-agents/vazadar-codex-hook"; }
    fs::path restore() const { return ssh.home() / ".codex/hooks.json.vazadar-restore"; }
    fs::path backup() const { return ssh.home() / ".codex/hooks.json.vazadar-bak"; }
    std::string command(const std::string& event) const { return helper().string() + " " + event + " codex"; }
    std::string vazadarGroup(const std::string& event) const {
        return R"({"hooks":[{"type":"command","command":")" + command(event) + R"(","timeout":3,"async":true}]})";
    }
    std::expected<RemoteInstallResult, RemoteHostError> install() {
        return RemoteHosts::installCodexHooks("devbox", ssh.executable(), 60);
    }
    std::expected<void, RemoteHostError> uninstall() {
        return RemoteHosts::uninstallCodexHooks("devbox", ssh.executable(), 60);
    }

    FakeSSH ssh;
};

TEST_F(RemoteCodexHooksTest, InstallIntoNothingAndRemoveAgain) {
    auto installed = install();
    ASSERT_TRUE(installed) << installed.error().description();
    EXPECT_EQ(installed->version, "1.0.0");
    EXPECT_TRUE(installed->enabled);
    EXPECT_NE(installed->log.find("vazadar: Codex hooks installed;"), std::string::npos);
    auto document = JSONValue::decode(readFile(hooks()));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->objectValue()->size(), 1u);
    const auto* events = document->member("hooks")->objectValue();
    ASSERT_EQ(events->size(), 12u);
    EXPECT_EQ(*document->member("hooks")->member("Stop"), *JSONValue::decode("[" + vazadarGroup("Stop") + "]"));
    EXPECT_EQ(permissionsOf(hooks()), 0600u);
    EXPECT_EQ(permissionsOf(helper()), 0700u);
    EXPECT_EQ(permissionsOf(ssh.home() / ".local/state/vazadar"), 0700u);
    EXPECT_TRUE(fs::exists(ssh.home() / ".local/state/vazadar/spool-enabled"));
    EXPECT_EQ(readFile(restore()), R"({"original":null,"mode":384})");
    EXPECT_FALSE(fs::exists(backup()));

    // Again over an unchanged install: hooks.json and the record stay as they are.
    auto bytes = readFile(hooks());
    auto again = install();
    ASSERT_TRUE(again);
    EXPECT_EQ(readFile(hooks()), bytes);
    EXPECT_EQ(again->log.find("wrote " + restore().string()), std::string::npos);
    EXPECT_EQ(again->log.find("wrote " + hooks().string()), std::string::npos);

    // The hook it installed writes the spool.
    ProcessRunRequest hook;
    hook.executable = "/bin/sh";
    hook.arguments = {helper().string(), "Stop", "codex"};
    hook.environment = std::map<std::string, std::string>{{"HOME", ssh.home().string()}, {"PATH", std::getenv("PATH")}};
    hook.input = R"({"session_id":"c1","cwd":"/w"})";
    ASSERT_TRUE(ProcessRunner::runBlocking(hook));
    EXPECT_EQ(readFile(ssh.home() / ".local/state/vazadar/events.ndjson"),
              R"({"v":1,"host":"devbox","agent":"codex","event":"Stop","payload":{"session_id":"c1","cwd":"/w"}})" "\n");

    auto removed = uninstall();
    ASSERT_TRUE(removed) << removed.error().description();
    EXPECT_FALSE(fs::exists(hooks()));
    EXPECT_FALSE(fs::exists(restore()));
    EXPECT_FALSE(fs::exists(helper()));
    EXPECT_TRUE(fs::exists(ssh.home() / ".local/state/vazadar/spool-enabled"));
}

TEST_F(RemoteCodexHooksTest, TheUsersFileComesBackByteForByte) {
    const std::string original =
        "{\n  \"model\": \"gpt-5\",\n  \"hooks\": {\n    \"Stop\": [ {\"hooks\": [{\"type\": \"command\", \"command\": \"notify\"}]} ],\n"
        "    \"Custom\": []\n  }\n}\n";
    writeFile(hooks(), original, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(install());
    auto installed = readFile(hooks());
    EXPECT_EQ(installed.find("\"model\": \"gpt-5\""), original.find("\"model\": \"gpt-5\""));
    auto document = JSONValue::decode(installed);
    ASSERT_TRUE(document);
    const JSONValue* stop = document->member("hooks")->member("Stop");
    auto expected = JSONValue::decode(R"([{"hooks":[{"type":"command","command":"notify"}]},)" + vazadarGroup("Stop") + "]");
    ASSERT_TRUE(expected);
    EXPECT_EQ(*stop, *expected) << installed;
    EXPECT_EQ(readFile(backup()), original);
    EXPECT_EQ(permissionsOf(hooks()), 0640u);
    ASSERT_TRUE(uninstall());
    EXPECT_EQ(readFile(hooks()), original);
    EXPECT_EQ(permissionsOf(hooks()), 0640u);
}

TEST_F(RemoteCodexHooksTest, LaterEditsSurviveRemoval) {
    writeFile(hooks(), R"({"hooks":{"Stop":[)" + std::string(R"({"hooks":[{"type":"command","command":"mine"},)") +
                           R"({"type":"command","command":")" + command("Stop") + R"("}]}]}})");
    ASSERT_TRUE(install());
    // The user adds a member after the install.
    auto text = readFile(hooks());
    text.insert(text.rfind('}'), R"(,"added":true)");
    writeFile(hooks(), text);
    ASSERT_TRUE(uninstall());
    auto left = JSONValue::decode(readFile(hooks()));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->member("added")->boolValue(), true);
    // The mixed group keeps only the user's handler; Vazadar's own groups are gone.
    EXPECT_EQ(*left->member("hooks")->member("Stop"), *JSONValue::decode(R"([{"hooks":[{"type":"command","command":"mine"}]}])"));
    EXPECT_EQ(*left->member("hooks")->member("SessionStart"), *JSONValue::decode("[]"));
}

TEST_F(RemoteCodexHooksTest, UnreadableFilesAreLeftUnchanged) {
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"comment", "{ // note\n}", "vazadar: "},
        {"NaN", R"({"x": NaN})", "vazadar: nonfinite JSON"},
        {"duplicate key", R"({"a": 1, "a": 2})", "vazadar: duplicate JSON key: a"},
        {"hooks array", R"({"hooks": []})", "vazadar: hooks must be an object"},
        {"empty group", R"({"hooks": {"Stop": [{"hooks": []}]}})", "vazadar: invalid hook group"},
        {"root array", "[]", "vazadar: hooks.json must be an object"},
    };
    for (const auto& c : cases) {
        writeFile(hooks(), c.content);
        auto result = install();
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().kind, RemoteHostError::Kind::remoteStepFailed) << c.name;
        EXPECT_EQ(result.error().text, "Codex hook install") << c.name;
        EXPECT_NE(result.error().output.find(c.message), std::string::npos) << c.name << ": " << result.error().output;
        EXPECT_EQ(readFile(hooks()), c.content) << c.name;
        EXPECT_FALSE(fs::exists(helper())) << c.name;
    }
    fs::remove(hooks());
    writeFile(ssh.home() / "elsewhere.json", "{}");
    fs::create_symlink(ssh.home() / "elsewhere.json", hooks());
    auto linked = install();
    ASSERT_FALSE(linked);
    EXPECT_NE(linked.error().output.find("is a symlink; left unchanged"), std::string::npos);
}

TEST_F(RemoteCodexHooksTest, AliasesAndSSHFailures) {
    EXPECT_EQ(RemoteHosts::installCodexHooks("LOCAL", ssh.executable(), 60).error(), RemoteHostError::invalidAlias("LOCAL"));
    EXPECT_EQ(RemoteHosts::installCodexHooks("-x", ssh.executable(), 60).error(), RemoteHostError::invalidAlias("-x"));
    EXPECT_EQ(ssh.arguments(), "");
    // Removal checks the rules only: "local" goes to ssh, which cannot reach it here.
    auto local = RemoteHosts::uninstallCodexHooks("local", ssh.executable(), 60);
    ASSERT_FALSE(local);
    EXPECT_EQ(local.error().kind, RemoteHostError::Kind::sshFailed);
    EXPECT_NE(local.error().text.find("Could not resolve hostname local"), std::string::npos);
    EXPECT_EQ(RemoteHosts::codexHookFiles().size(), 6u);
    EXPECT_EQ(RemoteHosts::codexHookFiles()[3], "~/.local/share/vazadar/remote-agents/vazadar-codex-hook");
    auto script = RemoteCodexHooksScript::text("devbox", true);
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->ends_with("\nVAZADAR_REMOTE_CODEX_PY\n"));
    // The spool hook travels inside the script.
    const std::string marker = "\nhelper_script='";
    const auto at = script->find(marker);
    ASSERT_NE(at, std::string::npos);
    const auto start = at + marker.size();
    EXPECT_EQ(base64Decode(std::string_view(*script).substr(start, script->find('\'', start) - start)),
              std::optional<std::string>(spoolScriptText("devbox")));
}

}  // namespace
