// The controller's remote hosts over a stand-in `ssh` program in a temporary folder: it logs
// each call and behaves by the host alias it is given.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/RemoteHostAlias.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

// Scripts (command "sh -s"): "broken" fails its step, "held" waits for the release file, every
// other host succeeds; the Claude Code plugin check finds version 2.0.1 enabled. Streams: "quiet"
// exits at once, every other host prints a line and stays.
void writeFakeSSH(const fs::path& folder) {
    const auto log = (folder / "ssh.log").string();
    const auto release = (folder / "release").string();
    writeFile(folder / "ssh",
              "#!/bin/sh\n"
              "while [ \"$1\" = -o ]; do shift 2; done\n"
              "[ \"$1\" = -T ] && shift\n"
              "[ \"$1\" = -- ] || { echo \"ssh: no -- before $1\" >> '" + log + "'; exit 255; }\n"
              "shift\n"
              "host=\"$1\"; command=\"$2\"\n"
              "if [ \"$command\" = 'sh -s' ]; then\n"
              "  echo \"script $host\" >> '" + log + "'\n"
              "  cat > /dev/null\n"
              "  case \"$host\" in\n"
              "    broken) echo 'no space left' >&2; exit 1 ;;\n"
              "    held) while [ ! -e '" + release + "' ]; do sleep 0.02; done ;;\n"
              "  esac\n"
              "  echo 'VAZADAR-PLUGIN-LIST [{\"id\":\"vazadar@vazadar\",\"version\":\"2.0.1\",\"enabled\":true}]'\n"
              "  exit 0\n"
              "fi\n"
              "echo \"stream $host\" >> '" + log + "'\n"
              "[ \"$host\" = quiet ] && { echo 'connection closed' >&2; exit 1; }\n"
              "echo '{}'\n"
              "exec sleep 600\n",
              fs::perms(0755));
}

struct RemoteRig {
    RemoteRig()
        : rig([this] {
              ControllerRigOptions options{.autoTakeOver = false};
              options.configure = [this](AppController::TestConfiguration& test) { test.remoteSSH = folder.path() / "ssh"; };
              return options;
          }()) {
        writeFakeSSH(folder.path());
    }
    std::string log() const { return fs::exists(folder.path() / "ssh.log") ? readFile(folder.path() / "ssh.log") : ""; }
    std::vector<std::string> listed() const { return AppPrefs(rig.defaults).remoteHosts(); }
    bool stateIs(const std::string& host, RemoteStreamState::Kind kind) {
        return rig.runUntil([&] {
            auto it = rig.controller->remoteStates().find(host);
            return it != rig.controller->remoteStates().end() && it->second.kind == kind;
        });
    }
    template <class Action>
    bool complete(Action action) {
        auto done = std::make_shared<bool>(false);
        action([done] { *done = true; });
        return rig.runUntil([&] { return *done; });
    }

    TempFolder folder;
    ControllerRig rig;
};

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(RemoteHostAlias, AcceptsOnlyNamesThatCannotReadAsOptions) {
    struct Case {
        std::string alias;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"box", true},
        {"dev-box.example.com", true},
        {"me@lab_2", true},
        {"host:2222", true},
        {"-oProxyCommand=touch x", false},
        {"-box", false},
        {"a b", false},
        {"a;reboot", false},
        {"$(id)", false},
        {"box\nother", false},
        {"b\xc3\xb6x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto checked = RemoteHostAlias::check(c.alias);
        EXPECT_EQ(checked.has_value(), c.accepted) << c.alias;
        if (!checked) {
            EXPECT_NE(checked.error().find("is not a valid ssh host alias"), std::string::npos);
        }
    }
    EXPECT_EQ(RemoteHostAlias::trimmed(" \tbox\r\n"), "box");
}

TEST(AppControllerRemoteHosts, AddingConnectsAHostOnceAndRefusesAnAliasThatCouldReadAsAnOption) {
    RemoteRig r;
    auto& controller = r.rig.make();
    controller.start();

    EXPECT_TRUE(controller.addRemoteHost("  box\n").has_value());
    EXPECT_EQ(r.listed(), std::vector<std::string>{"box"});
    ASSERT_TRUE(r.stateIs("box", RemoteStreamState::Kind::connected));
    EXPECT_EQ(count(r.log(), "stream box"), 1u);

    // The same alias again, and an empty one, change nothing and start nothing.
    EXPECT_TRUE(controller.addRemoteHost("box").has_value());
    EXPECT_TRUE(controller.addRemoteHost(" \n").has_value());
    EXPECT_EQ(r.listed(), std::vector<std::string>{"box"});

    const auto refused = controller.addRemoteHost("-oProxyCommand=touch pwned");
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("is not a valid ssh host alias"), std::string::npos);
    EXPECT_EQ(r.listed(), std::vector<std::string>{"box"});
    EXPECT_EQ(r.log().find("ProxyCommand"), std::string::npos);
    EXPECT_EQ(count(r.log(), "stream box"), 1u);
}

TEST(AppControllerRemoteHosts, AStreamThatEndsIsDisconnectedAndReconnectingStartsAFreshOne) {
    RemoteRig r;
    r.rig.defaults->set(VazadarSettingsKey::remoteHosts, JSON::array({"quiet", "box"}));
    auto& controller = r.rig.make();
    controller.start();
    ASSERT_TRUE(r.stateIs("quiet", RemoteStreamState::Kind::disconnected));
    ASSERT_TRUE(r.stateIs("box", RemoteStreamState::Kind::connected));

    controller.reconnectRemoteHost("box");
    ASSERT_TRUE(r.rig.runUntil([&] { return count(r.log(), "stream box") == 2; }));
    ASSERT_TRUE(r.stateIs("box", RemoteStreamState::Kind::connected));

    // A host without a stream only re-applies the list: it starts the listed ones still missing.
    controller.reconnectRemoteHost("elsewhere");
    EXPECT_FALSE(controller.remoteStates().contains("elsewhere"));

    controller.removeRemoteHost("box");
    EXPECT_EQ(r.listed(), std::vector<std::string>{"quiet"});
    EXPECT_FALSE(controller.remoteStates().contains("box"));
    controller.removeRemoteHost("never-listed");
    EXPECT_EQ(r.listed(), std::vector<std::string>{"quiet"});
}

TEST(AppControllerRemoteHosts, ActionsReportTheirOutcomePerHostAndNeverQueueBehindABusyHost) {
    RemoteRig r;
    auto& controller = r.rig.make();

    ASSERT_TRUE(r.complete([&](auto done) { controller.installRemoteClaudePlugin("box", done); }));
    EXPECT_EQ(controller.remoteMessages().at("box"), "Plugin 2.0.1 installed");
    ASSERT_TRUE(r.complete([&](auto done) { controller.installRemoteCodexHooks("broken", done); }));
    EXPECT_EQ(controller.remoteMessages().at("broken"), "Remote Codex hook install failed: no space left");
    EXPECT_TRUE(controller.remoteBusy().empty());

    // A held host keeps its busy flag; a second action on it is refused at once while another
    // host's action runs and ends meanwhile.
    auto heldDone = std::make_shared<bool>(false);
    controller.installRemoteZCodeHooks("held", [heldDone] { *heldDone = true; });
    EXPECT_EQ(controller.remoteBusy(), std::set<std::string>{"held"});
    bool refusedDone = false;
    controller.removeRemoteCodexHooks("held", [&] { refusedDone = true; });
    EXPECT_TRUE(refusedDone);
    EXPECT_FALSE(controller.remoteMessages().contains("held"));
    ASSERT_TRUE(r.complete([&](auto done) { controller.removeRemoteZCodeHooks("box", done); }));
    EXPECT_EQ(controller.remoteMessages().at("box"), "ZCode hooks removed; shared remote tracking remains available");
    EXPECT_EQ(controller.remoteBusy(), std::set<std::string>{"held"});

    writeFile(r.folder.path() / "release", "");
    ASSERT_TRUE(r.rig.runUntil([&] { return *heldDone; }));
    EXPECT_EQ(controller.remoteMessages().at("held"),
              "ZCode display hooks installed; start a new CLI session on the host");
    EXPECT_TRUE(controller.remoteBusy().empty());
    EXPECT_EQ(count(r.log(), "script held"), 1u);

    // An alias the ssh layer refuses fails before ssh runs.
    ASSERT_TRUE(r.complete([&](auto done) { controller.removeRemoteClaudePlugin("-x", r.folder.path() / "ssh", done); }));
    EXPECT_EQ(controller.remoteMessages().at("-x"), "\"-x\" is not a valid ssh host alias");
    EXPECT_EQ(r.log().find("-x"), std::string::npos);
}
