#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include "VazadarIntegration/Terminal/TerminalInstructionDelivery.hpp"
#include "VazadarIntegration/Terminal/TerminalTabFocus.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

// Stand-ins for kitty, wezterm and cmux: each records its arguments (one a line, then
// "---") and its standard input, prints <name>.stderr when present and exits with
// <name>.status (0 when absent).
constexpr const char* fakeTool = R"sh(#!/bin/sh
dir=$(dirname "$0"); name=$(basename "$0")
for a in "$@"; do printf '%s\n' "$a"; done >> "$dir/$name.argv"
echo --- >> "$dir/$name.argv"
cat > "$dir/$name.stdin"
[ -f "$dir/$name.stderr" ] && cat "$dir/$name.stderr" >&2
exit "$(cat "$dir/$name.status" 2>/dev/null || echo 0)"
)sh";

class TerminalToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "script is not installed";
        for (const char* name : {"kitty", "wezterm", "cmux"})
            writeFile(bin / name, fakeTool, fs::perms::owner_all);
        tools = TerminalTools::locate("relative/bin:" + bin.string());
        tools.timeout = neverTimesOut;
    }
    void TearDown() override {
        if (agent > 1) ::kill(agent, SIGKILL);
    }

    // An agent on a terminal of its own (script's), holding its foreground, with `environment`.
    void startAgent(std::vector<std::string> environment) {
        environment.push_back("PATH=/usr/bin:/bin");
        terminal = std::make_unique<ChildProcess>(
            "/usr/bin/script", std::vector<std::string>{"script", "-qfc", "exec /bin/sleep 60", "/dev/null"}, environment);
        ASSERT_TRUE(waitFor([&] {
            std::ifstream in("/proc/" + std::to_string(terminal->pid()) + "/task/" + std::to_string(terminal->pid()) +
                             "/children");
            if (!(in >> agent)) return false;
            return fs::read_symlink("/proc/" + std::to_string(agent) + "/exe").filename() == "sleep";
        }));
    }
    std::string argv(const char* name) const { return fs::exists(bin / (std::string(name) + ".argv")) ? readFile(bin / (std::string(name) + ".argv")) : ""; }
    std::string input(const char* name) const { return readFile(bin / (std::string(name) + ".stdin")); }

    TempFolder folder{"vzk"};
    fs::path bin = folder / "bin";
    TerminalTools tools;
    std::unique_ptr<ChildProcess> terminal;
    int agent = 0;
    std::vector<int32_t> raised;
    TerminalTabFocus::RaiseWindow raise = [this](int32_t pid) {
        raised.push_back(pid);
        return true;
    };
};

TEST_F(TerminalToolsTest, ToolsAreFoundOnTheSearchPath) {
    EXPECT_EQ(tools.kitty, bin / "kitty");
    EXPECT_EQ(tools.wezterm, bin / "wezterm");
    EXPECT_EQ(tools.cmux, bin / "cmux");
    EXPECT_EQ(TerminalTools::locate(bin.string() + "/missing").kitty, std::nullopt);
}

TEST_F(TerminalToolsTest, Kitty) {
    startAgent({"KITTY_WINDOW_ID=7", "KITTY_LISTEN_ON=unix:/tmp/kitty-sock"});
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::focused);
    EXPECT_EQ(raised, std::vector<int32_t>{agent});
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("echo \\x1b done", agent, {}, {}, {}),
              TerminalInstructionOutcome::delivered);
    EXPECT_EQ(argv("kitty"),
              "@\n--to\nunix:/tmp/kitty-sock\nfocus-window\n--match\nid:7\n---\n"
              "@\n--to\nunix:/tmp/kitty-sock\nsend-text\n--match\nid:7\n--stdin\n---\n");
    EXPECT_EQ(input("kitty"), "echo \\x1b done\r");

    writeFile(bin / "kitty.status", "1");
    writeFile(bin / "kitty.stderr", "Error: Remote control is disabled. Add allow_remote_control to your kitty.conf\n");
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::denied);
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("x", agent, {}, {}, {}), TerminalInstructionOutcome::denied);
    writeFile(bin / "kitty.stderr", "Error: no matching windows\n");
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::notFound);
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("x", agent, {}, {}, {}), TerminalInstructionOutcome::failed);
}

TEST_F(TerminalToolsTest, KittyWithoutRemoteControlIsDenied) {
    startAgent({"KITTY_WINDOW_ID=7"});
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::denied);
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("x", agent, {}, {}, {}), TerminalInstructionOutcome::denied);
    EXPECT_EQ(argv("kitty"), "");
}

TEST_F(TerminalToolsTest, WezTerm) {
    startAgent({"WEZTERM_PANE=3"});
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::focused);
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("run it", agent, {}, {}, {}),
              TerminalInstructionOutcome::delivered);
    EXPECT_EQ(argv("wezterm"),
              "cli\nactivate-pane\n--pane-id\n3\n---\ncli\nsend-text\n--pane-id\n3\n--no-paste\n---\n");
    EXPECT_EQ(input("wezterm"), "run it\r");
    // Without the tool the pane cannot be reached.
    tools.wezterm.reset();
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::unsupported);
}

TEST_F(TerminalToolsTest, CmuxIdentifiersMustBeUUIDs) {
    const std::string workspace = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const std::string panel = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    startAgent({"CMUX_WORKSPACE_ID=" + workspace, "CMUX_PANEL_ID=" + panel});
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::focused);
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("go\tahead", agent, {}, {}, {}),
              TerminalInstructionOutcome::delivered);
    EXPECT_EQ(argv("cmux"), "focus-panel\n--panel\n" + panel + "\n--workspace\n" + workspace + "\n---\n" +
                                "send\n--workspace\n" + workspace + "\n--panel\n" + panel + "\ngo ahead\n\n---\n");
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("\t", agent, {}, {}, {}), TerminalInstructionOutcome::failed);

    // Ids from the session win over the environment, and go to the tool only as UUIDs.
    fs::remove(bin / "cmux.argv");
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, workspace, std::string("--help"), {}),
              TerminalFocusOutcome::notFound);
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("x", agent, {}, workspace, std::string("--help")),
              TerminalInstructionOutcome::notFound);
    EXPECT_EQ(argv("cmux"), "");
    writeFile(bin / "cmux.status", "1");
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("x", agent, {}, {}, {}), TerminalInstructionOutcome::failed);
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::notFound);
}

TEST_F(TerminalToolsTest, AnAgentWithoutATerminalPaneIsUnsupported) {
    startAgent({"TERM=xterm"});
    EXPECT_EQ(TerminalTabFocus(tools, raise).focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::unsupported);
    EXPECT_EQ(TerminalInstructionDelivery(tools).deliver("x", agent, {}, {}, {}), TerminalInstructionOutcome::unsupported);
    EXPECT_TRUE(raised.empty());
}

}  // namespace
