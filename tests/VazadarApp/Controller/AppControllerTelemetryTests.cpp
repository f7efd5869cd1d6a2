// The controller's telemetry: none in tests unless one is given; a real service given through
// the test configuration counts what the controller sees and closes the run at shutdown.
#include <gtest/gtest.h>

#include "VazadarContracts/Services/UICounter.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Service/Telemetry.hpp"
#include "VazadarTelemetry/Store/TelemetryStore.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"
#include "tests/VazadarTelemetry/TelemetryTestAccess.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/TelemetryStandIn.hpp"

namespace vazadar {
namespace {

using testing::ControllerRig;
using testing::ControllerRigOptions;

TEST(AppControllerTelemetry, ATestConfigurationWithoutTelemetryHasNone) {
    ControllerRig rig({.autoTakeOver = false});
    auto& controller = rig.make();
    controller.start();
    EXPECT_EQ(AppControllerTestAccess::telemetry(controller), nullptr);
    controller.recordUIEvent(UICounter::popover);
    controller.shutdown();
}

TEST(AppControllerTelemetry, AGivenServiceStartsWithTheControllerCountsAndEndsTheRunAtShutdown) {
    TelemetryStandIn service;
    std::shared_ptr<Telemetry> telemetry;
    std::filesystem::path directory;
    ControllerRigOptions options{.autoTakeOver = false};
    options.configure = [&](AppController::TestConfiguration& test) { test.telemetry = telemetry; };
    ControllerRig rig(std::move(options));
    directory = rig.home.root() / "data" / "Vazadar";
    Telemetry::Config config;
    config.directory = directory;
    config.defaults = rig.defaults;
    config.environment = testing::telemetryEnvironment();
    config.endpoint = service.url();
    config.recordsExits = false;
    config.main = rig.main;
    telemetry = Telemetry::make(std::move(config));

    auto& controller = rig.make();
    controller.start();
    EXPECT_TRUE(telemetry->isActive());
    // A first launch offers today's partial day at once.
    // The stand-in's thread does not wake the main queue: run it in short turns.
    for (int turn = 0; turn < 2000 && service.count() < 1; ++turn) rig.main->runUntil([&] { return service.count() == 1; }, 0.01);
    ASSERT_EQ(service.count(), 1u);
    auto first = parseJSON(service.received()[0].body);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["partial"], true);

    controller.recordUIEvent(UICounter::popover);
    controller.recordUIEvent(UICounter::hotkeyMenu);
    controller.shutdown();
    const auto file = TelemetryStore(directory).load();
    EXPECT_FALSE(file.running) << "the run ended in order";
    ASSERT_FALSE(file.days.empty());
    EXPECT_EQ(file.days.back().ui.at("popover"), 1);
    EXPECT_EQ(file.days.back().ui.at("hotkeyMenu"), 1);
    EXPECT_EQ(file.days.back().starts, 1);
}

TEST(AppControllerTelemetry, AKeypadApprovalAndTheSampledSessionsAreCounted) {
    TelemetryStandIn service;
    std::shared_ptr<Telemetry> telemetry;
    std::vector<std::pair<double, std::function<void()>>> timers;
    testing::KeyActionRig rig([&](AppController::TestConfiguration& test) { test.telemetry = telemetry; });
    Telemetry::Config config;
    config.directory = rig.rig.home.root() / "data" / "Vazadar";
    config.defaults = rig.rig.defaults;
    config.environment = testing::telemetryEnvironment();
    config.endpoint = service.url();
    config.recordsExits = false;
    config.main = rig.rig.main;
    config.schedule = [&](double seconds, std::function<void()> action) { timers.emplace_back(seconds, std::move(action)); };
    telemetry = Telemetry::make(std::move(config));

    auto& controller = rig.start();
    auto hook = rig.hold(testing::bashRequest("counted"));
    const auto session = rig.waiting("counted", SessionActivity::waitingPermission);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(rig.focus(*session));
    rig.press({8});
    rig.timers->advance(testing::pastHold);
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "allow");

    // The minute's sample reads the controller's sessions.
    auto due = timers;
    for (auto& [seconds, action] : due)
        if (seconds == 60) action();
    const auto& day = TelemetryTestAccess::file(*telemetry).days.back();
    EXPECT_EQ(day.approvals.count("allow") ? day.approvals.at("allow") : 0, 1);
    EXPECT_EQ(day.approvals.count("shown") ? day.approvals.at("shown") : 0, 1);
    EXPECT_EQ(day.minRunning, 1);
    ASSERT_TRUE(day.agents.count("claude-code"));
    EXPECT_EQ(day.agents.at("claude-code").sessions.size(), 1u);
    controller.shutdown();
}

}  // namespace
}  // namespace vazadar
