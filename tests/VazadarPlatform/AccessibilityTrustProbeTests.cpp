// The accessibility trust probe against a fake accessibility bus launcher on a private bus.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VazadarPlatform/Accessibility/AccessibilityTrustProbe.hpp"
#include "tests/support/FakeAccessibilityBus.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::FakeAccessibilityBus;

class AccessibilityTrustProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::PrivateBus::daemonPath()) GTEST_SKIP() << "dbus-daemon is not installed";
        // Without activation the session's own accessibility launcher never answers in the fake's place.
        bus_.emplace(false);
        ASSERT_TRUE(bus_->running());
        environment_.unset("AT_SPI_BUS_ADDRESS");
    }

    AccessibilityTrustProbe::Options options(double timeout = testing::neverTimesOut) const {
        AccessibilityTrustProbe::Options o;
        o.sessionBusAddress = bus_->address();
        o.callTimeout = timeout;
        return o;
    }

    std::optional<testing::PrivateBus> bus_;
    testing::ScopedEnvironment environment_;
};

TEST_F(AccessibilityTrustProbeTest, TrustedOnlyWithAnAddressAndToolkitAccessibilityOn) {
    struct Case {
        const char* name;
        std::string busAddress;
        bool enabled;
        bool reachable;
        bool trusted;
    };
    const Case cases[] = {
        {"address and enabled", "unix:path=/run/user/1000/at-spi/bus", true, true, true},
        {"address, switched off", "unix:path=/run/user/1000/at-spi/bus", false, true, false},
        {"empty address", "", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessibilityBus launcher(bus_->address(), c.busAddress, c.enabled);
        ASSERT_TRUE(launcher.ready());
        const auto result = AccessibilityTrustProbe::check(options());
        EXPECT_EQ(result.busReachable, c.reachable);
        EXPECT_EQ(result.trusted(), c.trusted);
        EXPECT_EQ(result.problem.empty(), c.trusted) << result.problem;
    }
}

TEST_F(AccessibilityTrustProbeTest, EachCheckReadsTheSwitchAgain) {
    FakeAccessibilityBus launcher(bus_->address(), "unix:path=/tmp/a11y", false);
    ASSERT_TRUE(launcher.ready());
    EXPECT_FALSE(AccessibilityTrustProbe::check(options()).trusted());
    launcher.setEnabled(true);
    EXPECT_TRUE(AccessibilityTrustProbe::check(options()).trusted());
}

TEST_F(AccessibilityTrustProbeTest, WithoutAnAddressTheSessionBusOfTheEnvironmentIsAsked) {
    FakeAccessibilityBus launcher(bus_->address(), "unix:path=/tmp/a11y", true);
    ASSERT_TRUE(launcher.ready());
    environment_.set("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    EXPECT_TRUE(AccessibilityTrustProbe::check().trusted());
    environment_.set("DBUS_SESSION_BUS_ADDRESS", bus_->missingAddress());
    EXPECT_FALSE(AccessibilityTrustProbe::check().trusted());
    environment_.unset("DBUS_SESSION_BUS_ADDRESS");
    environment_.unset("XDG_RUNTIME_DIR");
    const auto unknown = AccessibilityTrustProbe::check();
    EXPECT_FALSE(unknown.trusted());
    EXPECT_EQ(unknown.problem, "No session bus is known.");
}

TEST_F(AccessibilityTrustProbeTest, NoLauncherOrNoBusIsUntrustedWithAReason) {
    auto result = AccessibilityTrustProbe::check(options());
    EXPECT_FALSE(result.busReachable);
    EXPECT_NE(result.problem.find("GetAddress"), std::string::npos) << result.problem;

    auto missing = options();
    missing.sessionBusAddress = bus_->missingAddress();
    result = AccessibilityTrustProbe::check(missing);
    EXPECT_FALSE(result.trusted());
    EXPECT_FALSE(result.problem.empty());
}

TEST_F(AccessibilityTrustProbeTest, AHungLauncherIsUntrustedAfterTheTimeOut) {
    FakeAccessibilityBus launcher(bus_->address(), "unix:path=/tmp/a11y", true);
    ASSERT_TRUE(launcher.ready());
    launcher.freeze();
    const auto result = AccessibilityTrustProbe::check(options(0.05));
    launcher.thaw();
    EXPECT_FALSE(result.trusted());
    EXPECT_FALSE(result.problem.empty());
}

TEST_F(AccessibilityTrustProbeTest, APresetAccessibilityBusStandsForTheAddressStep) {
    // No launcher owns the name, so only IsEnabled can fail: the preset address is taken.
    environment_.set("AT_SPI_BUS_ADDRESS", "unix:path=/tmp/a11y");
    auto result = AccessibilityTrustProbe::check(options());
    EXPECT_TRUE(result.busReachable);
    EXPECT_FALSE(result.trusted());
    auto ignoring = options();
    ignoring.readEnvironment = false;
    EXPECT_FALSE(AccessibilityTrustProbe::check(ignoring).busReachable);
}

}  // namespace
}  // namespace vazadar
