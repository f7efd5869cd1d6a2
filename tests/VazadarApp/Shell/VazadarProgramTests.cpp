// The real vazadar program, offscreen, in a temporary home, against a real vazadar-keypad-sim.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>

#include "Vazadar/VazadarApp/Shell/SingleInstanceGate.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarDevice/Sim/KeypadSimControl.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/VazadarApp/Shell/ProgramRig.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;

namespace {

const std::string program = vazadar::testing::vazadarProgram().string();
constexpr const char* statusTail = " (0 notRegistered, 1 enabled, 2 requiresApproval, 3 notFound)\n";

using Output = ProgramOutput;

}  // namespace

TEST(VazadarProgram, OneShotModesPrintTheirLinesAndExitCodes) {
    ProgramRig rig;
    struct ModeCase {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string errorStart;
    };
    const std::vector<ModeCase> cases = {
        {{"--launch-at-login"}, 0, std::string("vazadar: launch-at-login status=0") + statusTail, ""},
        {{"--launch-at-login", "on"}, 0, std::string("vazadar: launch-at-login status=1") + statusTail, ""},
        {{"--launch-at-login", "ON"}, 2, "", "usage: Vazadar --launch-at-login on|off|status"},
        {{"--launch-at-login", "off"}, 0, std::string("vazadar: launch-at-login status=0") + statusTail, ""},
        {{"doctor"}, 1, "", "vazadar: the setup doctor is not available"},
        {{"--render-ui", "doctor"}, 1, "", "vazadar: the screenshot renderer is not available"},
    };
    for (const auto& c : cases) {
        const auto label = c.arguments.back();
        auto output = rig.run(c.arguments);
        ASSERT_TRUE(output.has_value()) << label;
        EXPECT_EQ(output->status, c.status) << label;
        EXPECT_EQ(output->stdout, c.out) << label;
        EXPECT_TRUE(output->stderr.starts_with(c.errorStart)) << label << ": " << output->stderr;
    }
    EXPECT_FALSE(fs::exists(rig.root() / "config" / "autostart" / "com.vazadar.app.desktop"));
    EXPECT_EQ(PreferencesStore(rig.root() / "config" / "Vazadar" / "preferences.json")
                  .boolean(VazadarSettingsKey::launchAtLogin),
              false);
}

TEST(VazadarProgram, ASecondInstanceForwardsAToggleAndSignalsHandTheKeypadBack) {
    ProgramRig rig;
    rig.startSimulator();
    rig.startOwner();
    struct stat status{};
    ASSERT_EQ(::stat((rig.instanceFolder() / "owner.lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_TRUE(rig.simShows("left=native"));

    auto second = rig.run({"vazadar://toggle", "https://example.com"});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->status, 0);
    EXPECT_NE(second->stderr.find("passive second instance: another instance owns the hook socket"), std::string::npos)
        << second->stderr;
    EXPECT_TRUE(rig.simShows("left=diverted right=diverted")) << "the owner took the keypad over";

    auto plain = rig.run({});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->status, 0) << "a passive instance without URLs ends by itself";

    auto owner = rig.stopOwner();
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->status, 0) << rig.ownerLog();
    EXPECT_NE(rig.ownerLog().find("vazadar: url: toggle"), std::string::npos);
    EXPECT_NE(rig.ownerLog().find("signal 15: released, exiting"), std::string::npos) << rig.ownerLog();
    EXPECT_TRUE(rig.simShows("left=native right=native")) << "the simulator sees its page buttons restored";

    SingleInstanceGate gate(rig.instanceFolder(), [] { return false; });
    EXPECT_TRUE(gate.claim()) << "the lock ended with the owner";
}

// The README's main road: take the keypad over with a URL, post a Claude Code permission
// request on the hook socket, press its key on the simulator, hand the keypad back.
TEST(VazadarProgram, TheReadmeMainRoadWithAFakeClaudeOnThePath) {
    ProgramRig rig(/*onboarded=*/false);
    // Where the Claude Code installer puts its command line; it lists no plugins yet.
    const auto fakeClaude = rig.root() / ".local" / "bin" / "claude";
    writeFile(fakeClaude,
              "#!/bin/sh\necho \"$@\" >> \"$HOME/claude-calls\"\n"
              "if [ \"$2\" = list ]; then echo '[]'; exit 0; fi\necho '2.1.0 (Claude Code)'\n",
              fs::perms::owner_all);
    rig.startSimulator();
    rig.startOwner();

    // A new user's first run installs the Claude Code plugin against the hook socket.
    const auto approver = rig.root() / "data" / "Vazadar" / "claude-plugin" / "vazadar" / "bin" / "vazadar-approve";
    EXPECT_TRUE(waitFor([&] { return fs::exists(approver); })) << rig.ownerLog();
    EXPECT_TRUE(waitFor([&] {
        return fs::exists(rig.root() / "claude-calls") &&
               readFile(rig.root() / "claude-calls").find("plugin install vazadar@vazadar") != std::string::npos;
    }));

    auto on = rig.run({"vazadar://on"});
    ASSERT_TRUE(on.has_value());
    EXPECT_EQ(on->status, 0);
    ASSERT_TRUE(rig.simShows("left=diverted right=diverted"));
    const auto png = fs::path(rig.simSocket().string() + ".png");
    ASSERT_TRUE(waitFor([&] { return fs::exists(png); }));
    const auto emptyPanel = readFile(png);

    const auto token = PreferencesStore(rig.root() / "config" / "Vazadar" / "preferences.json")
                           .string(VazadarSettingsKey::hookToken)
                           .value_or("");
    ASSERT_FALSE(token.empty());
    const auto hookSocket = rig.root() / "data" / "Vazadar" / "run" / "hooks.sock";
    ASSERT_TRUE(fs::exists(hookSocket));
    ChildProcess curl("/usr/bin/curl",
                      {"curl", "-s", "-m", "60", "--unix-socket", hookSocket.string(), "-H",
                       "Content-Type: application/json", "--data",
                       R"({"session_id":"road-1","tool_name":"Bash","tool_input":{"command":"ls -la /tmp"}})",
                       "http://localhost/h/" + token + "/PermissionRequest?wait=1"},
                      {});
    // The control route's status says when the request waits; then the panel shows it.
    const auto status = [&] {
        ProcessRunRequest request;
        request.executable = "/usr/bin/curl";
        request.arguments = {"-s", "-m", "10", "--unix-socket", hookSocket.string(),
                             "http://localhost/c/" + token + "/status"};
        auto output = ProcessRunner::runBlocking(request);
        return output ? output->stdout : std::string();
    };
    EXPECT_TRUE(waitFor([&] { return status().find(R"("sessions":1,"waiting":1)") != std::string::npos; }))
        << status();
    EXPECT_TRUE(waitFor([&] { return readFile(png) != emptyPanel; })) << "the request reached the keys";

    // A key whose session just arrived still answers for what it showed before, for a moment.
    EXPECT_TRUE(waitFor([&] {
        rig.sim("press 0");
        return rig.ownerLog().find("tap key 0: claude-code/local/road-1") != std::string::npos;
    })) << rig.ownerLog();
    auto off = rig.run({"vazadar:off"});
    ASSERT_TRUE(off.has_value());
    EXPECT_TRUE(rig.simShows("left=native right=native"));

    auto owner = rig.stopOwner();
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->status, 0) << rig.ownerLog();
}

TEST(VazadarProgram, TheOwnerActsOnItsOwnURLsAndAnswersTheUpdateHandshake) {
    ProgramRig rig;
    const auto updates = rig.root() / "data" / "Vazadar" / "Updates";
    fs::create_directories(updates);
    rig.startSimulator();
    rig.startOwner({"--update-ack", (updates / "launched-42").string(), "vazadar://on"});
    EXPECT_TRUE(rig.simShows("left=diverted right=diverted"));
    EXPECT_TRUE(waitFor([&] { return fs::exists(updates / "launched-42"); }));
    EXPECT_EQ(readFile(updates / "launched-42"), "launched");
    auto owner = rig.stopOwner();
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->status, 0) << rig.ownerLog();
    EXPECT_NE(rig.ownerLog().find("vazadar: url: on"), std::string::npos);
}
