#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Vazadar/VazadarApp/SessionFocus/KimiCodeSessionFocus.hpp"
#include "Vazadar/VazadarApp/SessionFocus/SessionInstructionInjector.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeTaskRowSelection.hpp"
#include "VazadarPlatform/Accessibility/ATSPIAccessibility.hpp"
#include "tests/VazadarApp/KeyInput/XvfbDisplay.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

constexpr const char* busLauncher = "/usr/libexec/at-spi-bus-launcher";

// A private session bus with the accessibility bus launcher on it, a private X server, and
// the stand-in desktop app shown there with its accessibility on. Shared by the suite, since
// libatspi connects once per process.
class AccessibilityBus : public ::testing::Test {
protected:
    struct World {
        testing::TempFolder home{"a11y"};
        testing::ScopedEnvironment environment;
        std::unique_ptr<testing::PrivateBus> bus;
        std::unique_ptr<testing::ChildProcess> launcher;
        std::unique_ptr<testing::XvfbDisplay> display;
        std::unique_ptr<testing::ChildProcess> peer;
        std::shared_ptr<ATSPIAccessibility> access;
        std::filesystem::path report;
        std::string skip;
    };
    static inline World* world = nullptr;

    static std::vector<std::string> childEnvironment(const std::string& display = {}) {
        std::vector<std::string> env{"HOME=" + world->home.string(), "XDG_RUNTIME_DIR=" + world->home.string(),
                                     "DBUS_SESSION_BUS_ADDRESS=" + world->bus->address(), "PATH=/usr/bin:/bin",
                                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb",
                                     "NO_AT_BRIDGE=0"};
        if (!display.empty()) env.push_back("DISPLAY=" + display);
        return env;
    }

    static void SetUpTestSuite() {
        world = new World;
        auto server = testing::XvfbDisplay::findServer();
        if (!server || !testing::PrivateBus::daemonPath() || !std::filesystem::exists(busLauncher)) {
            world->skip = "Xvfb, dbus-daemon or at-spi2-core is not installed";
            return;
        }
        world->bus = std::make_unique<testing::PrivateBus>();
        if (!world->bus->running()) {
            world->skip = "the private bus did not start";
            return;
        }
        world->environment.set("HOME", world->home.string());
        world->environment.set("XDG_RUNTIME_DIR", world->home.string());
        world->environment.set("DBUS_SESSION_BUS_ADDRESS", world->bus->address());
        world->environment.unset("AT_SPI_BUS_ADDRESS");
        world->launcher = std::make_unique<testing::ChildProcess>(
            busLauncher, std::vector<std::string>{"at-spi-bus-launcher", "--launch-immediately"}, childEnvironment());
        world->display = std::make_unique<testing::XvfbDisplay>(*server);
        world->report = world->home.path() / "peer.log";
        world->peer = std::make_unique<testing::ChildProcess>(
            vazadar::testing::accessibilityPeerProgram().string(), std::vector<std::string>{"vazadar-accessibility-peer", world->report.string()},
            childEnvironment(world->display->name()));
        if (!testing::waitFor([] { return std::filesystem::exists(world->report); })) {
            world->skip = "the stand-in app did not start";
            return;
        }
        world->access = std::make_shared<ATSPIAccessibility>();
        if (!world->access->isTrusted()) {
            world->skip = "the accessibility bus is not reachable";
            return;
        }
        bool registered = testing::waitFor(
            [] { return world->access->application(world->peer->pid(), 2.0).has_value(); }, 20);
        if (!registered) world->skip = "the stand-in app never joined the accessibility bus";
    }
    // Every process below `pid` (the launcher's own bus daemon and the registry it starts),
    // deepest last.
    static std::vector<int> descendants(int pid) {
        std::vector<int> found;
        std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        for (int child = 0; in >> child;) {
            found.push_back(child);
            auto below = descendants(child);
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }
    static void TearDownTestSuite() {
        if (!world) return;
        world->access.reset();
        if (world->launcher) {
            for (int pid : descendants(world->launcher->pid())) ::kill(pid, SIGKILL);
        }
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        if (!world->skip.empty()) GTEST_SKIP() << world->skip;
    }

    static std::vector<std::string> reported() {
        std::ifstream in(world->report);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static bool waitForReport(const std::string& line) {
        return testing::waitFor(
            [&] {
                auto lines = reported();
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            10);
    }
    static int32_t pid() { return world->peer->pid(); }
};

TEST_F(AccessibilityBus, ReadsTheAppsTreeWithRolesLabelsAndPressActions) {
    ZCodeAccessibilityTree tree(world->access, false);
    auto budget = ZCodeFocusBudget::startingNow(5.0);
    auto root = tree.root(pid(), *budget);
    ASSERT_TRUE(root);
    std::vector<ZCodeAXInfo> seen;
    std::vector<ZCodeAccessibilityTree::ElementID> stack{*root};
    while (!stack.empty() && seen.size() < 400) {
        auto id = stack.back();
        stack.pop_back();
        auto info = tree.info(id, *budget);
        ASSERT_TRUE(info);
        seen.push_back(*info);
        auto kids = tree.children(id, *budget);
        ASSERT_TRUE(kids);
        stack.insert(stack.end(), kids->begin(), kids->end());
    }
    auto has = [&](std::string role, std::string label, bool pressable) {
        return std::any_of(seen.begin(), seen.end(), [&](const ZCodeAXInfo& info) {
            return info.role == role && info.pressable == pressable &&
                   std::find(info.labels.begin(), info.labels.end(), label) != info.labels.end();
        });
    };
    EXPECT_TRUE(has("AXButton", "Fix the build", true));
    EXPECT_TRUE(has("AXButton", "Send", true));
    EXPECT_TRUE(has("AXGroup", "sidebar", false));
    EXPECT_TRUE(has("AXMenuBarItem", "View", false));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const ZCodeAXInfo& info) { return info.role == "AXTextArea"; }));
}

TEST_F(AccessibilityBus, FindsTheReloadItemAndPressesIt) {
    ZCodeAccessibilityTree tree(world->access, false);
    auto budget = ZCodeFocusBudget::startingNow(5.0);
    auto root = tree.root(pid(), *budget);
    ASSERT_TRUE(root);
    auto item = KimiCodeSessionFocus::reloadMenuItem(*root, tree, *budget);
    ASSERT_TRUE(item);
    EXPECT_TRUE(tree.press(*item, *budget));
    EXPECT_TRUE(waitForReport("reload"));
}

TEST_F(AccessibilityBus, SelectsASidebarRowByTitleAndTypesAnInstruction) {
    ZCodeAccessibilityTree tree(world->access, false);
    auto budget = ZCodeFocusBudget::startingNow(5.0);
    EXPECT_TRUE(selectZCodeTaskRow(pid(), "sess_none", std::string("Write the docs"), tree, *budget));
    EXPECT_TRUE(waitForReport("row Write the docs"));
    EXPECT_TRUE(SessionInstructionInjector::typeIntoComposer(pid(), "run the tests", tree, *budget, false));
    EXPECT_TRUE(waitForReport("sent run the tests"));
    // The composer now holds a draft, which is never typed over.
    ZCodeAccessibilityTree again(world->access, false);
    auto second = ZCodeFocusBudget::startingNow(5.0);
    EXPECT_EQ(SessionInstructionInjector::typeIntoComposer(pid(), "more", again, *second, false),
              std::unexpected(AwayInstructionRefusal::injectionFailed("composer_not_empty")));
}

TEST_F(AccessibilityBus, AnExhaustedBudgetMakesNoCall) {
    ZCodeAccessibilityTree tree(world->access, false);
    auto budget = ZCodeFocusBudget::startingNow(5.0);
    auto root = tree.root(pid(), *budget);
    ASSERT_TRUE(root);
    budget->cancel();
    EXPECT_FALSE(tree.info(*root, *budget));
    EXPECT_FALSE(selectZCodeTaskRow(pid(), "sess_none", std::string("Fix the build"), tree, *budget));
}

}  // namespace
}  // namespace vazadar
