#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/TrackingPolicy.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarSessions/Tracker/SessionTrackerFactory.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

AppPrefs freshPrefs() {
    AppPrefs prefs(std::make_shared<PreferencesStore>());
    prefs.registerDefaultsAndMigrate();
    return prefs;
}

}  // namespace

TEST(TrackingPolicy, TheHookPortOutsideTheUnprivilegedRangeFallsBack) {
    struct Case {
        int64_t stored;
        uint16_t used;
    };
    for (const auto& c : {Case{80, 47800}, Case{70000, 47800}, Case{0, 47800}, Case{-5, 47800}, Case{1023, 47800},
                          Case{1024, 1024}, Case{65535, 65535}, Case{47801, 47801}}) {
        SCOPED_TRACE(c.stored);
        auto prefs = freshPrefs();
        prefs.defaults->set(VazadarSettingsKey::hookPort, c.stored);
        EXPECT_EQ(TrackingPolicy::configuration(prefs, std::nullopt, {}, "/s/hooks.sock").hookPort, c.used);
    }
}

TEST(TrackingPolicy, TheConfigurationCarriesTheSettingsAndNoControlToken) {
    auto prefs = freshPrefs();
    prefs.defaults->set(VazadarSettingsKey::hookToken, "abc");
    prefs.defaults->set(VazadarSettingsKey::showBackgroundSessions, true);
    prefs.defaults->set(VazadarSettingsKey::remoteHosts, JSON::array({"box", "lab"}));
    const auto c = TrackingPolicy::configuration(prefs, std::string("/usr/bin/claude"), {AgentKind::codex}, "/x/y/run/hooks.sock");
    EXPECT_EQ(c.hookToken, "abc");
    EXPECT_TRUE(c.showBackgroundSessions);
    EXPECT_EQ(c.remoteHosts, (std::vector<std::string>{"box", "lab"}));
    EXPECT_EQ(c.claudeCLI, std::optional<std::string>("/usr/bin/claude"));
    EXPECT_EQ(c.enabledAgents, (std::unordered_set<AgentKind>{AgentKind::codex}));
    EXPECT_EQ(c.hookSocketPath, std::optional<std::string>("/x/y/run/hooks.sock"));
    EXPECT_EQ(c.controlToken, std::nullopt);
}

TEST(TrackingPolicy, TheRecencyWindowStaysWithinOneMinuteAndOneWeek) {
    struct Case {
        int64_t stored;
        int64_t used;
    };
    for (const auto& c : {Case{0, 120}, Case{-3, 120}, Case{1, 1}, Case{10080, 10080}, Case{10081, 10080}, Case{45, 45}}) {
        SCOPED_TRACE(c.stored);
        auto prefs = freshPrefs();
        prefs.defaults->set(VazadarSettingsKey::recencyMinutes, c.stored);
        EXPECT_EQ(TrackingPolicy::recencyMinutes(prefs), c.used);
    }
}

TEST(TrackingPolicy, AnUnchangedOrderPolicyIsHandedOnce) {
    TempHome home;
    auto tracker = SessionTrackerFactory::makeTracker();
    auto prefs = freshPrefs();
    TrackingPolicy policy;
    EXPECT_TRUE(policy.applyReorderPolicy(prefs, *tracker));
    EXPECT_FALSE(policy.applyReorderPolicy(prefs, *tracker));
    EXPECT_EQ(policy.appliedOrder(), (TrackingPolicy::AppliedOrder{ReorderOn::turns, 120}));
    prefs.defaults->set(VazadarSettingsKey::recencyMinutes, 30);
    EXPECT_TRUE(policy.applyReorderPolicy(prefs, *tracker));
    policy.forget();
    EXPECT_TRUE(policy.applyReorderPolicy(prefs, *tracker));
    // The policy changes scheduled publications; stopped, and with the stop seen on the state
    // queue, none runs while the process exits.
    tracker->stop();
    (void)tracker->workCounts();
}

TEST(TrackingPolicy, HooksAreExpectedFromInstalledReviewedAndOutdatedIntegrations) {
    const AdapterRegistering::StatusMap status{
        {AgentKind::claudeCode, IntegrationStatus::installed("1.2")},
        {AgentKind::codex, IntegrationStatus::outdated("old hooks")},
        {AgentKind::zcode, IntegrationStatus::needsReview("check")},
        {AgentKind::antigravity, IntegrationStatus::error("broken")},
        {AgentKind::kimiCode, IntegrationStatus::notInstalled()},
        {AgentKind("com.example.agent"), IntegrationStatus::needsRestartOfSessions()},
        {AgentKind("org.example.other"), IntegrationStatus::cliNotFound()},
    };
    EXPECT_EQ(TrackingPolicy::expectedHookAgents(status),
              (std::unordered_set<AgentKind>{AgentKind::claudeCode, AgentKind::codex, AgentKind::zcode}));
}
