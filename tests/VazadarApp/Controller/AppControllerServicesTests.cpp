// The controller's services wiring: its start brings up the real helper from a temporary
// install and hands it the facts; developer mode off closes every services window.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesFactsBox.hpp"
#include "VazadarPlatform/Net/BlockingUnixSocket.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/ServicesHelperFixture.hpp"

namespace vazadar {
namespace {

using testing::ControllerRig;
using testing::ControllerRigOptions;

class CountedWindow final : public ServicesWindowRegistry::Window {
public:
    explicit CountedWindow(int& closed) : closed_(closed) {}
    ~CountedWindow() override { ++closed_; }
    void show() override {}

private:
    int& closed_;
};

TEST(AppControllerServices, StartBringsUpTheHelperAndDeveloperModeOffClosesItsWindows) {
    // The install comes from the fixture; the rig's home, made last, holds the services folder.
    testing::ServicesHelperFixture helper;
    ControllerRigOptions options{.autoTakeOver = false};
    options.adjust = [&](AppController::TestConfiguration& test) { test.servicesInstallPrefix = helper.prefix(); };
    ControllerRig rig(std::move(options));
    auto& controller = rig.make();
    EXPECT_TRUE(controller.ownerDeveloperMode());
    controller.start();
    ASSERT_TRUE(testing::waitFor([&] { return BlockingUnixSocket::connect(helper.socketPath().string()).has_value(); }));

    // The application's client reaches the helper the controller started (once the helper has
    // written the application's registration).
    auto client = ServicesClient::makeDefault(rig.main, controller.services().facts());
    bool answered = false;
    std::function<void()> ask = [&] {
        client->refreshFeatures([&] {
            if (client->features()) answered = true;
            else rig.main->postAfter(0.05, ask);
        });
    };
    ask();
    ASSERT_TRUE(rig.runUntil([&] { return answered; })) << client->lastError()->userMessage();

    int closed = 0;
    controller.servicesWindows()->open(ServicesWindowKind::spawn, [&] { return std::make_unique<CountedWindow>(closed); });
    controller.servicesWindows()->open(ServicesWindowKind::crosstalk, [&] { return std::make_unique<CountedWindow>(closed); });
    controller.setDeveloperMode(false);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(controller.servicesWindows()->count(), 0u);
    EXPECT_FALSE(controller.ownerDeveloperMode());
    EXPECT_EQ(controller.services().facts()->read(), ServicesFacts{false});
    controller.setDeveloperMode(true);
    EXPECT_EQ(controller.servicesWindows()->count(), 0u) << "windows are not opened again";
    controller.shutdown();
    EXPECT_TRUE(helper.stopAnswering());
}

TEST(ServicesCoordinator, FactsAreStoredBeforeTheStartAndSentOnlyWhenTheyChange) {
    testing::TempHome home;
    auto main = std::make_shared<RunLoopMainQueue>();
    ServicesCoordinator coordinator({main, home.root() / "nowhere", AppPaths::servicesDirectory(), {}, {}});
    coordinator.synchronise(ServicesFacts{true}, false, true);
    EXPECT_EQ(coordinator.launcher(), coordinator.launcher());
    EXPECT_EQ(coordinator.facts()->read(), ServicesFacts{true});
    EXPECT_FALSE(coordinator.facts()->store(ServicesFacts{true}));
    EXPECT_TRUE(coordinator.facts()->store(ServicesFacts{false}));
}

}  // namespace
}  // namespace vazadar
