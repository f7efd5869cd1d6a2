#include <gtest/gtest.h>

#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarIntegration/Remote/RemoteZCodeHooksScript.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/VazadarIntegration/Remote/FakeSSH.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

class RemoteZCodeHooksTest : public ::testing::Test {
protected:
    fs::path config() const { return ssh.home() / ".zcode/cli/config.json"; }
    fs::path helper() const { return ssh.home() / ".local/share/vazadar/remote-agents/vazadar-zcode-hook"; }
    fs::path restore() const { return ssh.home() / ".zcode/cli/config.json.vazadar-restore"; }
    std::string group(const std::string& event) const {
        return R"({"hooks":[{"type":"process","command":")" + helper().string() + R"(","args":[")" + event +
               R"(","zcode"],"timeoutMs":3000,"vazadar_remote":"1"}]})";
    }
    std::expected<RemoteInstallResult, RemoteHostError> install() {
        return RemoteHosts::installZCodeHooks("devbox", ssh.executable(), 60);
    }
    std::expected<void, RemoteHostError> uninstall() {
        return RemoteHosts::uninstallZCodeHooks("devbox", ssh.executable(), 60);
    }
    JSONValue document() const { return JSONValue::decode(readFile(config())).value_or(JSONValue()); }

    FakeSSH ssh;
};

TEST_F(RemoteZCodeHooksTest, InstallIntoNothingTwiceAndRemove) {
    auto installed = install();
    ASSERT_TRUE(installed) << installed.error().description();
    EXPECT_EQ(installed->version, "1.0.0");
    EXPECT_NE(installed->log.find("vazadar: ZCode display hooks installed; start a new CLI session on this host."),
              std::string::npos);
    auto value = document();
    EXPECT_EQ(value.objectValue()->size(), 1u);
    EXPECT_EQ(value.member("hooks")->member("enabled")->boolValue(), true);
    EXPECT_EQ(value.member("hooks")->member("events")->objectValue()->size(), 7u);
    EXPECT_EQ(*value.member("hooks")->member("events")->member("PostToolUseFailure"),
              *JSONValue::decode("[" + group("PostToolUseFailure") + "]"));
    EXPECT_EQ(permissionsOf(config()), 0600u);
    EXPECT_EQ(readFile(restore()), R"({"original":null,"mode":384})");
    EXPECT_FALSE(fs::exists(ssh.home() / ".zcode/cli/config.json.vazadar-bak"));

    auto bytes = readFile(config());
    auto record = readFile(restore());
    ASSERT_TRUE(install());
    EXPECT_EQ(readFile(config()), bytes);
    EXPECT_EQ(readFile(restore()), record);

    ASSERT_TRUE(uninstall());
    EXPECT_FALSE(fs::exists(config()));
    EXPECT_FALSE(fs::exists(restore()));
    EXPECT_FALSE(fs::exists(helper()));
    EXPECT_TRUE(fs::exists(ssh.home() / ".local/state/vazadar/spool-enabled"));
}

TEST_F(RemoteZCodeHooksTest, UserHooksStayAndDormantOnesAreNotSwitchedOn) {
    const std::string dormant =
        R"({"theme":"dark","hooks":{"enabled":false,"events":{"PreToolUse":[{"hooks":[{"type":"command","command":"audit"}]}]}}})";
    writeFile(config(), dormant);
    auto refused = install();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "ZCode hook install");
    EXPECT_NE(refused.error().output.find("vazadar: dormant user hooks; enabling them was refused"), std::string::npos);
    EXPECT_EQ(readFile(config()), dormant);
    EXPECT_FALSE(fs::exists(helper()));

    std::string active = dormant;
    active.replace(active.find("false"), 5, "true");
    writeFile(config(), active);
    ASSERT_TRUE(install());
    auto pre = document();
    EXPECT_EQ(*pre.member("hooks")->member("events")->member("PreToolUse"),
              *JSONValue::decode(R"([{"hooks":[{"type":"command","command":"audit"}]},)" + group("PreToolUse") + "]"));
    ASSERT_TRUE(uninstall());
    EXPECT_EQ(readFile(config()), active);
}

TEST_F(RemoteZCodeHooksTest, RemovalAfterTheUsersOwnHookKeepsIt) {
    ASSERT_TRUE(install());
    // The user adds a hook of their own under Stop.
    auto text = readFile(config());
    auto stop = text.find("\"Stop\":[") + 8;
    text.insert(stop, R"({"hooks":[{"type":"command","command":"notify"}]},)");
    writeFile(config(), text);
    ASSERT_TRUE(uninstall());
    auto left = document();
    ASSERT_TRUE(left.member("hooks"));
    EXPECT_EQ(left.member("hooks")->member("enabled")->boolValue(), true);
    EXPECT_EQ(*left.member("hooks")->member("events"),
              *JSONValue::decode(R"({"Stop":[{"hooks":[{"type":"command","command":"notify"}]}]})"));
}

TEST_F(RemoteZCodeHooksTest, StrictReading) {
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"unknown event", R"({"hooks":{"enabled":true,"events":{"SessionEnd":[]}}})", "invalid events"},
        {"unknown hooks key", R"({"hooks":{"on":true}})", "invalid hooks keys"},
        {"enabled not a flag", R"({"hooks":{"enabled":1}})", "invalid enabled"},
        {"timeout not positive", R"({"hooks":{"timeoutMs":0}})", "invalid timeoutMs"},
        {"bad handler", R"({"hooks":{"enabled":true,"events":{"Stop":[{"hooks":[{"type":"http"}]}]}}})", "invalid hook handler"},
        {"bad args", R"({"hooks":{"enabled":true,"events":{"Stop":[{"hooks":[{"type":"process","command":"x","args":[1]}]}]}}})", "invalid args"},
        {"group keys", R"({"hooks":{"enabled":true,"events":{"Stop":[{"hooks":[{"type":"process","command":"x"}],"x":1}]}}})", "invalid group keys"},
        {"duplicate", R"({"a":1,"a":1})", "duplicate JSON key: a"},
        {"infinity", R"({"a":Infinity})", "nonfinite JSON"},
    };
    for (const auto& c : cases) {
        writeFile(config(), c.content);
        auto result = install();
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.error().output.find("vazadar: " + c.message), std::string::npos) << c.name << ": " << result.error().output;
        EXPECT_EQ(readFile(config()), c.content) << c.name;
    }
    writeFile(config(), "{}", fs::perms::owner_read);
    EXPECT_NE(install().error().output.find("config.json is read-only; left unchanged"), std::string::npos);
}

TEST_F(RemoteZCodeHooksTest, Aliases) {
    EXPECT_EQ(RemoteHosts::installZCodeHooks("Local", ssh.executable(), 60).error(), RemoteHostError::invalidAlias("Local"));
    EXPECT_EQ(RemoteHosts::uninstallZCodeHooks("Local", ssh.executable(), 60).error().kind, RemoteHostError::Kind::sshFailed);
    EXPECT_EQ(RemoteHosts::installZCodeHooks("nowhere", ssh.executable(), 60).error().kind, RemoteHostError::Kind::sshFailed);
    auto script = RemoteZCodeHooksScript::text("devbox", false);
    ASSERT_TRUE(script);
    EXPECT_NE(script->find("\ninstall=False\n"), std::string::npos);
    EXPECT_NE(script->find("\nevents=[\"SessionStart\",\"UserPromptSubmit\",\"PreToolUse\",\"PermissionRequest\",\"PostToolUse\","
                           "\"PostToolUseFailure\",\"Stop\"]\ncommands={e:str(helper) for e in events}\n"),
              std::string::npos);
    EXPECT_EQ(RemoteHosts::zcodeHookFiles()[3], "~/.local/share/vazadar/remote-agents/vazadar-zcode-hook");
}

}  // namespace
