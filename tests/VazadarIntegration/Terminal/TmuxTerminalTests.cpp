#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>

#include "VazadarIntegration/Terminal/AgentProcessLookup.hpp"
#include "VazadarIntegration/Terminal/TerminalInstructionDelivery.hpp"
#include "VazadarIntegration/Terminal/TerminalTabFocus.hpp"
#include "tests/VazadarIntegration/Terminal/TmuxServer.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

TerminalTools tmuxOnly() {
    TerminalTools tools;
    tools.tmux = TmuxServer::tool;
    tools.timeout = neverTimesOut;
    return tools;
}

int parentOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    int parent = 0;
    char state = 0;
    std::istringstream(text.substr(close + 1)) >> state >> parent;
    return parent;
}

class TmuxTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(TmuxTerminalTest, DeliveryTypesIntoTheAgentsPane) {
    // The agent is the pane's own program, holding the pane's foreground.
    TmuxServer server("exec cat");
    ASSERT_TRUE(server.ok());
    int agent = server.paneProcess("main");
    ASSERT_GT(agent, 1);
    EXPECT_EQ(AgentProcessLookup::ttyPath(agent), server.format("main", "#{pane_tty}"));
    EXPECT_TRUE(AgentProcessLookup::holdsForeground(agent));

    TerminalInstructionDelivery delivery(tmuxOnly());
    EXPECT_EQ(delivery.deliver("fix the \"tests\"\tnow $HOME", agent, {}, {}, {}), TerminalInstructionOutcome::delivered);
    EXPECT_TRUE(waitFor([&] { return server.screen("main").find("fix the \"tests\" now $HOME\n") != std::string::npos; }))
        << server.screen("main");
    EXPECT_EQ(delivery.deliver(" \t\n", agent, {}, {}, {}), TerminalInstructionOutcome::unsupported);
    EXPECT_EQ(delivery.deliver("x", agent, {}, {}, {}, [] { return true; }), TerminalInstructionOutcome::unsupported);
}

TEST_F(TmuxTerminalTest, DeliveryIsRefusedWhileAnotherProgramHoldsTheForeground) {
    // The agent runs in the background of the pane's job control; `cat` holds the foreground.
    TmuxServer server("sh -c 'set -m; sleep 60 & echo $! > agent.pid; exec cat'");
    ASSERT_TRUE(server.ok());
    int agent = 0;
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in(server.folder() / "agent.pid");
        return static_cast<bool>(in >> agent);
    }));
    ASSERT_EQ(AgentProcessLookup::ttyPath(agent), server.format("main", "#{pane_tty}"));
    EXPECT_FALSE(AgentProcessLookup::holdsForeground(agent));

    TerminalInstructionDelivery delivery(tmuxOnly());
    EXPECT_EQ(delivery.deliver("rm -rf build", agent, {}, {}, {}), TerminalInstructionOutcome::notFound);
    // The pane's program itself may be typed into: a marker shows the refused line never came.
    int pane = server.paneProcess("main");
    EXPECT_EQ(delivery.deliver("marker", pane, {}, {}, {}), TerminalInstructionOutcome::delivered);
    ASSERT_TRUE(waitFor([&] { return server.screen("main").find("marker") != std::string::npos; }));
    EXPECT_EQ(server.screen("main").find("rm -rf"), std::string::npos);
    ::kill(agent, SIGKILL);
}

TEST_F(TmuxTerminalTest, DeliveryFollowsTheForegroundIntoTheAgentsChildren) {
    // The agent (sh) runs cat in the foreground: cat is the agent's own descendant.
    TmuxServer server("sh -c 'cat; :'");
    ASSERT_TRUE(server.ok());
    int agent = server.paneProcess("main");
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in("/proc/" + std::to_string(agent) + "/task/" + std::to_string(agent) + "/children");
        int child = 0;
        return static_cast<bool>(in >> child);
    }));
    EXPECT_EQ(TerminalInstructionDelivery(tmuxOnly()).deliver("hello", agent, {}, {}, {}),
              TerminalInstructionOutcome::delivered);
    EXPECT_TRUE(waitFor([&] { return server.screen("main").find("hello") != std::string::npos; }));
}

TEST_F(TmuxTerminalTest, FocusSelectsThePaneAndRaisesTheClientsTerminal) {
    TmuxServer server("exec cat");
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(server.run({"new-window", "-t", "main", "exec cat"}));
    ASSERT_TRUE(server.run({"split-window", "-t", "main:1", "exec cat"}));
    int agent = server.paneProcess("main:1.0");
    ASSERT_TRUE(server.run({"select-window", "-t", "main:0"}));

    std::vector<int32_t> raised;
    TerminalTabFocus focus(tmuxOnly(), [&](int32_t pid) {
        raised.push_back(pid);
        return true;
    });
    // No client shows the server: nothing to bring forward.
    EXPECT_EQ(focus.focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::notFound);
    EXPECT_TRUE(raised.empty());

    // A client in a terminal (script gives it one).
    ChildProcess terminal("/bin/sh",
                          {"sh", "-c", "exec /usr/bin/script -qfc \"$0\" /dev/null >/dev/null",
                           "exec /usr/bin/tmux -S " + server.socket() + " attach -t main"},
                          {"TERM=xterm", "PATH=/usr/bin:/bin", "SHELL=/bin/sh"});
    ASSERT_TRUE(waitFor([&] { return !server.run({"list-clients"}).value_or("").empty(); }));
    EXPECT_EQ(focus.focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::focused);
    EXPECT_EQ(server.format("main", "#{window_index}.#{pane_index}"), "1.0");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(parentOf(raised[0]), terminal.pid());  // the client runs in the terminal

    // A raise that fails leaves the outcome short of focused.
    TerminalTabFocus unraised(tmuxOnly(), [](int32_t) { return false; });
    EXPECT_EQ(unraised.focus(agent, {}, {}, {}, {}), TerminalFocusOutcome::notFound);
    EXPECT_EQ(focus.focus(agent, {}, {}, {}, [] { return true; }), TerminalFocusOutcome::unsupported);
    EXPECT_EQ(focus.focus(std::nullopt, {}, {}, {}, {}), TerminalFocusOutcome::unsupported);
}

}  // namespace
