// Tab focus through the terminal back ends end to end: a real tmux server whose client runs
// in a stand-in terminal that shows a window on a private X server.
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "Vazadar/VazadarApp/SessionFocus/TerminalBackendInstructionDelivery.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalBackendTabFocus.hpp"
#include "tests/VazadarApp/KeyInput/XvfbDisplay.hpp"
#include "tests/VazadarIntegration/Terminal/TmuxServer.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::XvfbDisplay;

// Shows top-level windows that name a process, and tells which one has the input focus.
class Windows {
public:
    explicit Windows(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {}
    ~Windows() { xcb_disconnect(connection_); }

    xcb_window_t show(uint32_t pid) {
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char* name = "_NET_WM_PID";
        auto* atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::free(atom);
        xcb_map_window(connection_, window);
        focused();
        return window;
    }
    xcb_window_t focused() {
        auto* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        xcb_window_t window = reply ? reply->focus : 0;
        std::free(reply);
        return window;
    }

private:
    xcb_connection_t* connection_;
};

TerminalTools tmuxOnly() {
    TerminalTools tools;
    tools.tmux = testing::TmuxServer::tool;
    tools.timeout = testing::neverTimesOut;
    return tools;
}

TEST(TerminalBackendTabFocusTest, SelectsThePaneAndRaisesItsTerminalsWindow) {
    auto server = XvfbDisplay::findServer();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!testing::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    XvfbDisplay display(*server);
    ASSERT_TRUE(display.ready());
    testing::TmuxServer tmux("exec cat");
    ASSERT_TRUE(tmux.ok());
    ASSERT_TRUE(tmux.run({"new-window", "-t", "main", "exec cat"}));
    int agent = tmux.paneProcess("main:1");
    ASSERT_TRUE(tmux.run({"select-window", "-t", "main:0"}));
    // The stand-in terminal: script, running the tmux client on its own pseudo-terminal.
    testing::ChildProcess terminal("/bin/sh",
                                   {"sh", "-c", "exec /usr/bin/script -qfc \"$0\" /dev/null >/dev/null",
                                    "exec /usr/bin/tmux -S " + tmux.socket() + " attach -t main"},
                                   {"TERM=xterm", "PATH=/usr/bin:/bin", "SHELL=/bin/sh"});
    ASSERT_TRUE(testing::waitFor([&] { return !tmux.run({"list-clients"}).value_or("").empty(); }));

    Windows windows(display.name());
    auto terminalWindow = windows.show(static_cast<uint32_t>(terminal.pid()));
    auto otherWindow = windows.show(static_cast<uint32_t>(::getpid()));
    ASSERT_NE(windows.focused(), terminalWindow);
    (void)otherWindow;

    std::vector<std::string> log;
    auto activator = std::make_shared<HostAppActivator>(display.name(), [&](std::string_view line) { log.emplace_back(line); });
    TerminalBackendTabFocus focus(tmuxOnly(), activator);
    TerminalFocusRequest request;
    request.pid = agent;
    EXPECT_EQ(focus.focus(request, [] { return false; }), TerminalFocusOutcome::focused);
    EXPECT_EQ(tmux.format("main", "#{window_index}"), "1");
    EXPECT_EQ(windows.focused(), terminalWindow);
    EXPECT_TRUE(log.empty());

    // Without an X display the pane is selected but the outcome says it was not brought forward.
    TerminalBackendTabFocus blind(tmuxOnly(), std::make_shared<HostAppActivator>(":4242", [&](std::string_view line) {
        log.emplace_back(line);
    }));
    EXPECT_EQ(blind.focus(request, [] { return false; }), TerminalFocusOutcome::notFound);
    ASSERT_EQ(log.size(), 1u);

    // Delivery through the same pane.
    TerminalBackendInstructionDelivery delivery(tmuxOnly());
    EXPECT_EQ(delivery.send("hello pane", agent, {}, {}, {}), TerminalInstructionOutcome::delivered);
    EXPECT_TRUE(testing::waitFor([&] { return tmux.screen("main:1").find("hello pane") != std::string::npos; }));
}

}  // namespace
}  // namespace vazadar
