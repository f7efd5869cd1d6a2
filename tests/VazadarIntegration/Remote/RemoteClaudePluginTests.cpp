#include <gtest/gtest.h>

#include "VazadarIntegration/Remote/RemoteClaudePlugin.hpp"
#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/VazadarIntegration/Remote/FakeSSH.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

// A stand-in claude command line keeping its plugin state in ~/.fake-claude; files there
// make it fail ("fail-marketplace", "fail-install"), keep the plugin on uninstall ("sticky")
// or print a fixed plugin list ("listing").
constexpr const char* fakeClaude = R"sh(#!/bin/sh
dir="$HOME/.fake-claude"; mkdir -p "$dir"
echo "$*" >> "$dir/calls"
case "$*" in
  "plugin marketplace add "*) [ -f "$dir/fail-marketplace" ] && exit 1; exit 0 ;;
  "plugin install vazadar@vazadar") [ -f "$dir/fail-install" ] && exit 1; : > "$dir/installed"; exit 0 ;;
  "plugin enable vazadar@vazadar"|"plugin update vazadar@vazadar"|"plugin marketplace remove vazadar") exit 0 ;;
  "plugin uninstall vazadar@vazadar") [ -f "$dir/sticky" ] || rm -f "$dir/installed"; exit 0 ;;
  "plugin list --json")
    if [ -f "$dir/listing" ]; then cat "$dir/listing"
    elif [ -f "$dir/installed" ]; then echo '[{"id":"other@x","enabled":true},{"id":"vazadar@vazadar","version":"1.1.1","enabled":true}]'
    else echo '[]'; fi ;;
  *) echo "unknown: $*" >&2; exit 2 ;;
esac
)sh";

class RemoteClaudePluginTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(ssh.home() / ".local/bin/claude", fakeClaude, fs::perms::owner_all); }
    fs::path plugin() const { return ssh.home() / ".local/share/vazadar/claude-plugin"; }
    fs::path state() const { return ssh.home() / ".local/state/vazadar"; }
    void flag(const std::string& name, const std::string& content = "") { writeFile(ssh.home() / ".fake-claude" / name, content); }
    std::string calls() const { return readFile(ssh.home() / ".fake-claude/calls"); }

    FakeSSH ssh;
};

TEST_F(RemoteClaudePluginTest, InstallsThroughTheHostsClaude) {
    writeFile(state() / "events.ndjson", "raw prompt text\n");
    writeFile(state() / "events.ndjson.1", "older raw text\n");
    auto installed = RemoteHosts::installClaudePlugin("devbox", ssh.executable(), 60);
    ASSERT_TRUE(installed) << installed.error().description();
    EXPECT_EQ(*installed, (RemoteInstallResult{"1.1.1", true, installed->log}));
    EXPECT_EQ(calls(), "plugin marketplace add " + plugin().string() +
                           "\nplugin install vazadar@vazadar\nplugin enable vazadar@vazadar\nplugin update "
                           "vazadar@vazadar\nplugin list --json\n");
    EXPECT_EQ(readFile(state() / "events.ndjson"), "");
    EXPECT_EQ(permissionsOf(state() / "events.ndjson"), 0600u);
    EXPECT_FALSE(fs::exists(state() / "events.ndjson.1"));
    EXPECT_EQ(permissionsOf(state() / "spool-enabled"), 0600u);
    EXPECT_EQ(permissionsOf(state()), 0700u);
    EXPECT_EQ(permissionsOf(plugin() / "vazadar/bin/vazadar-spool"), 0755u);
    auto files = RemoteClaudePlugin::spoolFiles("devbox");
    ASSERT_TRUE(files);
    for (const auto& file : *files) EXPECT_EQ(readFile(plugin() / file.path), file.contents) << file.path;
    auto hooks = JSONValue::decode(readFile(plugin() / "vazadar/hooks/hooks.json"));
    ASSERT_TRUE(hooks);
    const JSONValue* display = hooks->member("hooks")->member("MessageDisplay")->element(0)->member("hooks")->element(0);
    EXPECT_EQ(display->member("timeout")->intValue(), 1);
    EXPECT_EQ(display->member("async"), nullptr);
    const JSONValue* stop = hooks->member("hooks")->member("Stop")->element(0)->member("hooks")->element(0);
    EXPECT_EQ(stop->member("command")->stringValue(), "sh \"${CLAUDE_PLUGIN_ROOT}/bin/vazadar-spool\" Stop");
    EXPECT_EQ(stop->member("async")->boolValue(), true);
}

TEST_F(RemoteClaudePluginTest, InstallFailuresByStep) {
    flag("fail-install");
    auto failed = RemoteHosts::installClaudePlugin("devbox", ssh.executable(), 60);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, RemoteHostError::Kind::remoteStepFailed);
    EXPECT_EQ(failed.error().text, "plugin install");
    flag("fail-marketplace");
    EXPECT_EQ(RemoteHosts::installClaudePlugin("devbox", ssh.executable(), 60).error().text, "marketplace add");
    fs::remove(ssh.home() / ".local/bin/claude");
    EXPECT_EQ(RemoteHosts::installClaudePlugin("devbox", ssh.executable(), 60).error(), RemoteHostError::cliNotFound());
    EXPECT_EQ(RemoteHosts::uninstallClaudePlugin("devbox", ssh.executable(), 60).error(), RemoteHostError::cliNotFound());
    EXPECT_EQ(RemoteHosts::installClaudePlugin("Local", ssh.executable(), 60).error(), RemoteHostError::invalidAlias("Local"));
}

TEST_F(RemoteClaudePluginTest, ThePluginListDecides) {
    struct Case {
        const char* name;
        std::string stdout;
        std::optional<std::string> version;  // nothing: "verify" fails
    };
    const Case cases[] = {
        {"listed", "noise\nVAZADAR-PLUGIN-LIST\n[{\"id\":\"vazadar@vazadar\",\"version\":\"2.0\",\"enabled\":true}]\n", "2.0"},
        {"no version", "VAZADAR-PLUGIN-LIST\n[{\"id\":\"vazadar@vazadar\",\"enabled\":true}]", "unknown"},
        {"disabled", "VAZADAR-PLUGIN-LIST\n[{\"id\":\"vazadar@vazadar\",\"version\":\"2.0\",\"enabled\":false}]", std::nullopt},
        {"no marker", "[{\"id\":\"vazadar@vazadar\",\"enabled\":true}]", std::nullopt},
        {"not a list", "VAZADAR-PLUGIN-LIST\n[oops", std::nullopt},
        {"absent", "VAZADAR-PLUGIN-LIST\n[{\"id\":\"other@x\",\"enabled\":true}]", std::nullopt},
    };
    for (const auto& c : cases) {
        ProcessOutput output{0, c.stdout, "", false};
        auto result = RemoteClaudePlugin::result(output);
        if (c.version) {
            ASSERT_TRUE(result) << c.name;
            EXPECT_EQ(result->version, c.version) << c.name;
            EXPECT_EQ(result->log, output.combinedText()) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), RemoteHostError::remoteStepFailed("verify", "plugin not listed as enabled: " +
                                                                                      output.combinedText()))
                << c.name;
        }
    }
}

TEST_F(RemoteClaudePluginTest, RemovalKeepsTheSpoolOtherAgentsUse) {
    ASSERT_TRUE(RemoteHosts::installClaudePlugin("devbox", ssh.executable(), 60));
    writeFile(ssh.home() / ".local/share/vazadar/remote-agents/vazadar-codex-hook", "#!/bin/sh\n");
    writeFile(state() / "events.ndjson", "{}\n");
    ASSERT_TRUE(RemoteHosts::uninstallClaudePlugin("devbox", ssh.executable(), 60));
    EXPECT_TRUE(fs::exists(state() / "spool-enabled"));
    EXPECT_TRUE(fs::exists(state() / "events.ndjson"));

    fs::remove(ssh.home() / ".local/share/vazadar/remote-agents/vazadar-codex-hook");
    ASSERT_TRUE(RemoteHosts::installClaudePlugin("devbox", ssh.executable(), 60));
    ASSERT_TRUE(RemoteHosts::uninstallClaudePlugin("devbox", ssh.executable(), 60));
    EXPECT_FALSE(fs::exists(state()));
    EXPECT_TRUE(fs::exists(plugin() / "vazadar/bin/vazadar-spool"));

    ASSERT_TRUE(RemoteHosts::installClaudePlugin("devbox", ssh.executable(), 60));
    flag("sticky");
    EXPECT_EQ(RemoteHosts::uninstallClaudePlugin("devbox", ssh.executable(), 60).error(),
              RemoteHostError::remoteStepFailed("uninstall", "vazadar: plugin still listed"));
}

}  // namespace
