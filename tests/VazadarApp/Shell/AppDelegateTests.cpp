#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Shell/AppDelegate.hpp"
#include "Vazadar/VazadarApp/Shell/InstanceChannel.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

struct PassiveRig {
    TempFolder temp{"dlg"};
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    int terminations = 0;
    int controllersMade = 0;
    bool ownerServes = true;

    AppDelegate::Environment environment(std::vector<std::string> arguments) {
        AppDelegate::Environment environment;
        environment.main = main;
        environment.arguments = std::move(arguments);
        environment.instanceDirectory = temp.path();
        environment.legacyOwner = [this] { return ownerServes; };
        environment.makeController = [this] {
            ++controllersMade;
            return std::shared_ptr<AppController>();
        };
        environment.terminate = [this] { ++terminations; };
        environment.registerSchemeHandler = false;
        environment.handleSignals = false;
        return environment;
    }
};

}  // namespace

TEST(AppDelegate, APassiveInstanceEndsAsScheduledEvenWhenItCouldClaimLater) {
    PassiveRig rig;
    AppDelegate delegate(rig.environment({"vazadar"}));
    delegate.didFinishLaunching();
    EXPECT_FALSE(delegate.ownsInstance());
    EXPECT_EQ(rig.terminations, 0) << "a passive instance without URLs waits a moment";

    rig.ownerServes = false;  // the owner quit meanwhile
    EXPECT_TRUE(delegate.shouldHandleReopen());
    EXPECT_TRUE(delegate.ownsInstance());
    EXPECT_FALSE(delegate.launched());

    ASSERT_TRUE(rig.main->runUntil([&] { return rig.terminations == 1; }, defaultWaitLimit))
        << "a half-started owner would serve nobody";
    EXPECT_EQ(rig.controllersMade, 0);
}

TEST(AppDelegate, APassiveInstanceWithURLsHandsThemOverAndEndsAtOnce) {
    PassiveRig rig;
    std::vector<std::string> received;
    auto channel = InstanceChannel::listen(rig.temp.path(), *rig.main,
                                           {.openURLs = [&](std::vector<std::string> urls) { received = urls; },
                                            .reopen = [] {}});
    ASSERT_TRUE(channel.has_value());
    AppDelegate delegate(rig.environment({"vazadar", "https://example.com", "vazadar://toggle"}));
    delegate.didFinishLaunching();
    EXPECT_EQ(rig.terminations, 1);
    ASSERT_TRUE(rig.main->runUntil([&] { return !received.empty(); }, defaultWaitLimit));
    EXPECT_EQ(received, std::vector<std::string>{"vazadar://toggle"});
    EXPECT_EQ(rig.controllersMade, 0);
}
