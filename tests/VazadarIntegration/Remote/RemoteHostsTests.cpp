#include <gtest/gtest.h>

#include "VazadarIntegration/Remote/RemoteEventStream.hpp"
#include "VazadarIntegration/Remote/RemoteEventStreamMaker.hpp"
#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "tests/VazadarIntegration/Remote/FakeSSH.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

TEST(RemoteHostsTest, AliasRules) {
    struct Case {
        std::string alias;
        bool valid;
        bool installable;
    };
    const Case cases[] = {
        {"devbox", true, true},
        {"me@build-01.example_net", true, true},
        {"9host", true, true},
        {std::string(128, 'a'), true, true},
        {std::string(129, 'a'), false, false},
        {"", false, false},
        {"-oProxyCommand=x", false, false},
        {".hidden", false, false},
        {"dev box", false, false},
        {"dev;rm", false, false},
        {"dev'box", false, false},
        {"dev\"box", false, false},
        {"d\xC3\xA9v", false, false},
        {"local", true, false},
        {"LoCaL", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoteHosts::isValidAlias(c.alias), c.valid) << c.alias;
        EXPECT_EQ(RemoteHosts::checkInstallAlias(c.alias).has_value(), c.installable) << c.alias;
        if (!c.installable) {
            EXPECT_EQ(RemoteHosts::checkInstallAlias(c.alias).error(), RemoteHostError::invalidAlias(c.alias));
            EXPECT_FALSE(RemoteHosts::makeEventStream(c.alias, std::nullopt).has_value()) << c.alias;
        }
    }
}

TEST(RemoteHostsTest, ErrorDescriptions) {
    EXPECT_EQ(RemoteHostError::invalidAlias("a-b").description(), "\"a-b\" is not a valid ssh host alias");
    EXPECT_EQ(RemoteHostError::sshFailed("refused").description(), "ssh failed: refused");
    EXPECT_EQ(RemoteHostError::remoteStepFailed("verify", "out").description(), "Remote verify failed: out");
    EXPECT_EQ(RemoteHostError::cliNotFound().description(), "Claude Code CLI not found on the remote host");
    EXPECT_EQ(RemoteHostError::timedOut().description(), "ssh timed out");
}

TEST(RemoteHostsTest, CommandLines) {
    EXPECT_EQ(RemoteHosts::sshArguments("devbox", "sh -s"),
              (std::vector<std::string>{"-o", "BatchMode=yes", "-o", "ConnectTimeout=10", "-T", "--", "devbox", "sh -s"}));
    EXPECT_EQ(RemoteHosts::streamArguments("devbox"),
              (std::vector<std::string>{"-o", "BatchMode=yes", "-o", "ServerAliveInterval=15", "-o", "ServerAliveCountMax=3",
                                        "-o", "ConnectTimeout=10", "-T", "--", "devbox",
                                        "if command -v python3 >/dev/null 2>&1; then exec python3 -B -u -; else exec tail "
                                        "-n0 -F ~/.local/state/vazadar/events.ndjson; fi"}));
    auto stream = RemoteHosts::makeEventStream("devbox", std::vector<std::string>{"~/.codex-work"});
    ASSERT_TRUE(stream);
    EXPECT_EQ((*stream)->arguments(), RemoteHosts::streamArguments("devbox"));
    EXPECT_EQ((*stream)->state(), RemoteStreamState::stopped());
    ASSERT_TRUE((*stream)->inputScript());
    EXPECT_NE((*stream)->inputScript()->find("run(json.loads(base64.b64decode('"), std::string::npos);

    RemoteEventStreamMaker maker;
    EXPECT_EQ(maker.make("local", {}).error(), "\"local\" is not a valid ssh host alias");
    EXPECT_TRUE(maker.make("devbox", {}).has_value());
}

TEST(RemoteHostsTest, ScriptsRunUnderTheRemoteShell) {
    FakeSSH ssh;
    auto run = RemoteHosts::runScript("devbox", "echo \"home=$HOME\"; echo oops >&2; exit 10\n", ssh.executable(), 30);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, 10);
    EXPECT_EQ(run->combinedText(), "home=" + ssh.home().string() + "\noops");
    EXPECT_EQ(ssh.arguments(), "-o\nBatchMode=yes\n-o\nConnectTimeout=10\n-T\n--\ndevbox\nsh -s\n---\n");

    auto unreachable = RemoteHosts::runScript("elsewhere", "exit 0\n", ssh.executable(), 30);
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->status, 255);

    auto slow = RemoteHosts::runScript("devbox", "exec sleep 30\n", ssh.executable(), 0.2);
    EXPECT_EQ(slow.error(), RemoteHostError::timedOut());
    auto missing = RemoteHosts::runScript("devbox", "exit 0\n", ssh.path("no-ssh"), 30);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, RemoteHostError::Kind::sshFailed);

    // An alias that never passed the add rule (a hand-edited list) starts nothing.
    const std::string before = ssh.arguments();
    EXPECT_EQ(RemoteHosts::runScript("-oProxyCommand=touch x", "exit 0\n", ssh.executable(), 30).error(),
              RemoteHostError::invalidAlias("-oProxyCommand=touch x"));
    EXPECT_EQ(ssh.arguments(), before);
}

TEST(RemoteHostsTest, ExitStatusTables) {
    auto output = [](int32_t status) { return ProcessOutput{status, " out \n", "vazadar: failed\n", false}; };
    const std::string combined = "out\nvazadar: failed";
    EXPECT_EQ(RemoteHosts::hookInstallResult(output(0), "Codex hook install"), (RemoteInstallResult{"1.0.0", true, combined}));
    EXPECT_EQ(RemoteHosts::hookInstallResult(output(255), "Codex hook install").error(), RemoteHostError::sshFailed(combined));
    EXPECT_EQ(RemoteHosts::hookInstallResult(output(10), "Codex hook install").error(),
              RemoteHostError::remoteStepFailed("Codex hook install", combined));
    EXPECT_TRUE(RemoteHosts::hookUninstallResult(output(0), "ZCode hook uninstall"));
    EXPECT_EQ(RemoteHosts::hookUninstallResult(output(1), "ZCode hook uninstall").error(),
              RemoteHostError::remoteStepFailed("ZCode hook uninstall", combined));

    struct Case {
        int32_t status;
        RemoteHostError install;
        RemoteHostError uninstall;
    };
    const Case cases[] = {
        {10, RemoteHostError::remoteStepFailed("file write", combined), RemoteHostError::remoteStepFailed("uninstall", combined)},
        {11, RemoteHostError::cliNotFound(), RemoteHostError::cliNotFound()},
        {12, RemoteHostError::remoteStepFailed("marketplace add", combined), RemoteHostError::remoteStepFailed("uninstall", combined)},
        {13, RemoteHostError::remoteStepFailed("plugin install", combined), RemoteHostError::remoteStepFailed("uninstall", combined)},
        {14, RemoteHostError::remoteStepFailed("installer (exit 14)", combined), RemoteHostError::remoteStepFailed("uninstall", combined)},
        {42, RemoteHostError::remoteStepFailed("installer (exit 42)", combined), RemoteHostError::remoteStepFailed("uninstall", combined)},
        {255, RemoteHostError::sshFailed(combined), RemoteHostError::sshFailed(combined)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoteHosts::claudeInstallFailure(output(c.status)), c.install) << c.status;
        EXPECT_EQ(RemoteHosts::claudeUninstallResult(output(c.status)).error(), c.uninstall) << c.status;
    }
    EXPECT_TRUE(RemoteHosts::claudeUninstallResult(output(0)));
}

}  // namespace
