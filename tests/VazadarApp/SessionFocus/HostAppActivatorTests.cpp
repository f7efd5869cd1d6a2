#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "Vazadar/VazadarApp/SessionFocus/DesktopActivation.hpp"
#include "Vazadar/VazadarApp/SessionFocus/HostAppActivator.hpp"
#include "tests/VazadarApp/KeyInput/XvfbDisplay.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::XvfbDisplay;

// A client of the private X server showing one top-level window that names a process.
class WindowClient {
public:
    explicit WindowClient(const std::string& display) { connection_ = xcb_connect(display.c_str(), nullptr); }
    ~WindowClient() {
        if (connection_) xcb_disconnect(connection_);
    }

    xcb_window_t show(uint32_t pid) {
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        auto atom = intern("_NET_WM_PID");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(connection_, window);
        sync();
        return window;
    }
    xcb_window_t focused() {
        auto* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        xcb_window_t window = reply ? reply->focus : 0;
        std::free(reply);
        return window;
    }

private:
    xcb_atom_t intern(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_ = nullptr;
};

class HostAppActivatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto server = XvfbDisplay::findServer();
        if (!server) GTEST_SKIP() << "Xvfb is not installed";
        display = std::make_unique<XvfbDisplay>(*server);
        ASSERT_TRUE(display->ready());
        client = std::make_unique<WindowClient>(display->name());
        // A grandchild of this test process: sh, then sleep.
        child = std::make_unique<testing::ChildProcess>("/bin/sh", std::vector<std::string>{"sh", "-c", "sleep 60; :"},
                                                        std::vector<std::string>{});
        ASSERT_GT(child->pid(), 0);
    }

    void TearDown() override {
        // The sleep outlives its shell otherwise, holding the test's output open.
        if (child && child->pid() > 0) {
            std::ifstream in("/proc/" + std::to_string(child->pid()) + "/task/" + std::to_string(child->pid()) +
                             "/children");
            for (int pid = 0; in >> pid;) ::kill(pid, SIGKILL);
        }
    }

    HostAppActivator activator() {
        return HostAppActivator(display->name(), [this](std::string_view line) { log.emplace_back(line); });
    }

    // The sleep under the shell, once it runs.
    int32_t grandchild() {
        int pid = 0;
        auto path = "/proc/" + std::to_string(child->pid()) + "/task/" + std::to_string(child->pid()) + "/children";
        testing::waitFor([&] {
            FILE* f = std::fopen(path.c_str(), "r");
            if (!f) return false;
            if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
            std::fclose(f);
            if (pid <= 0) return false;
            // Forked but not yet running sleep: it still reads as the shell.
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            return std::getline(comm, name) && name == "sleep";
        });
        return pid;
    }

    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<WindowClient> client;
    std::unique_ptr<testing::ChildProcess> child;
    std::vector<std::string> log;
};

TEST_F(HostAppActivatorTest, WalksUpFromTheAgentToTheProcessShowingAWindowAndFocusesIt) {
    auto window = client->show(static_cast<uint32_t>(::getpid()));
    auto agent = grandchild();
    ASSERT_GT(agent, 0);
    auto activator = this->activator();
    EXPECT_EQ(activator.hostApplicationPID(agent), ::getpid());
    EXPECT_TRUE(activator.activateHost(agent));
    EXPECT_EQ(client->focused(), window);
    EXPECT_TRUE(log.empty());
}

TEST_F(HostAppActivatorTest, ActivatesARunningApplicationsWindow) {
    auto window = client->show(static_cast<uint32_t>(child->pid()));
    EXPECT_TRUE(activator().activate({child->pid(), "dev.zcode.app"}));
    EXPECT_EQ(client->focused(), window);
}

TEST_F(HostAppActivatorTest, FindsARunningApplicationByItsExecutableAndActivatesIt) {
    auto agent = grandchild();
    ASSERT_GT(agent, 0);
    RunningApplications applications(RunningApplications::NameTable{{"test.sleeper", {"sleep"}}});
    auto found = applications.applications("test.sleeper");
    EXPECT_NE(std::find(found.begin(), found.end(), RunningApplication{agent, "test.sleeper"}), found.end());
    EXPECT_TRUE(applications.applications("test.unknown").empty());
    auto activator = this->activator();
    auto window = client->show(static_cast<uint32_t>(agent));
    EXPECT_EQ(DesktopActivation::activateRunningApp(applications, activator, "test.sleeper"), agent);
    EXPECT_EQ(client->focused(), window);
}

TEST_F(HostAppActivatorTest, NoWindowOrNoDisplayAnswersFalseAndSaysSo) {
    auto agent = grandchild();
    ASSERT_GT(agent, 0);
    auto activator = this->activator();
    EXPECT_FALSE(activator.activateHost(agent));
    EXPECT_FALSE(activator.hostApplicationPID(agent));
    EXPECT_FALSE(activator.activate({agent, "dev.zcode.app"}));
    EXPECT_FALSE(activator.activateHost(1));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "focus: no window above pid " + std::to_string(agent) + "; the session could not be focused");
    EXPECT_EQ(log[1], "focus: dev.zcode.app shows no window; the session could not be focused");

    HostAppActivator nowhere(":" + std::to_string(60000 + ::getpid() % 1000),
                             [this](std::string_view line) { log.emplace_back(line); });
    EXPECT_FALSE(nowhere.activateHost(agent));
    EXPECT_EQ(log.back(), "focus: no X display to bring pid " + std::to_string(agent) +
                              " forward; the session could not be focused");
}

}  // namespace
}  // namespace vazadar
