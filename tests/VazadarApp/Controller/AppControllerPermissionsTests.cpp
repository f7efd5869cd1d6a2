// Live permissions, the accessibility recovery, derived values and small actions of the real
// controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "VazadarContracts/Services/PaneEndpointServing.hpp"
#include "VazadarContracts/Session/StatusCopy.hpp"
#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/FakeAccessibilityBus.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

using ResetResult = AccessibilityRecovery::ResetResult;

class RecordingPane final : public PaneEndpointServing {
public:
    void start() override {}
    void stop() override {}
    void publishHostState(const PaneHostState& state) override { published.push_back(state); }
    void setOnDemandModeChange(std::function<void(PaneDemandMode)>) override {}
    void setOnInput(std::function<void(KeypadInputEvent)>) override {}
    std::vector<PaneHostState> published;
};

// What the recovery's platform operations saw, and what they answer.
struct AccessibilityWorld {
    std::atomic<bool> trusted{false};
    std::optional<std::string> requirement = std::string("identity-1");
    std::optional<ResetResult> answer = ResetResult::failed("denied");
    int resets = 0;
    int prompts = 0;

    std::function<void(AppController::TestConfiguration&)> configure() {
        return [this](AppController::TestConfiguration& test) {
            test.checkAccessibility = [this] { return trusted.load(); };
            test.signingRequirement = [this] { return requirement; };
            if (answer)
                test.resetAccessibilityEntry = [this] {
                    ++resets;
                    return *answer;
                };
            test.promptAccessibility = [this] { ++prompts; };
        };
    }
};

ControllerRigOptions withWorld(AccessibilityWorld& world, bool onboarded = true) {
    ControllerRigOptions options;
    options.onboarded = onboarded;
    options.configure = world.configure();
    return options;
}

void enableOnly(ControllerRig& rig, const std::vector<std::string>& agents) {
    std::vector<std::string> disabled;
    for (const auto& kind : AgentKind::builtIns())
        if (std::find(agents.begin(), agents.end(), kind.rawValue) == agents.end()) disabled.push_back(kind.rawValue);
    rig.defaults->set(VazadarSettingsKey::disabledAgents, disabled);
}

std::string issueText(const AppController& controller) {
    const auto& issue = controller.livePermissionStatus().issue;
    return issue ? issue->message : std::string();
}

}  // namespace

TEST(AppControllerPermissions, TheControllerGathersTheFactsFromKeypadSettingsAndTrust) {
    AccessibilityWorld world;
    world.requirement.reset();
    world.trusted = true;
    ControllerRig rig(withWorld(world));
    enableOnly(rig, {"claude-code", "zcode"});
    auto& controller = rig.make();
    EXPECT_EQ(controller.livePermissionStatus(), LivePermissionStatus{});

    // Becoming active reads trust again.
    world.trusted = false;
    controller.appDidBecomeActive();
    EXPECT_TRUE(controller.livePermissionStatus().accessibilityMissing);
    EXPECT_EQ(issueText(controller), StatusCopy::zcodeAccessibilityOff);

    // A refused keypad wins, and accessibility stays missing underneath.
    int changes = 0;
    controller.addChangeObserver([&] { ++changes; });
    controller.handleDeviceState(TakeoverState::error("open /dev/hidraw3: not permitted"));
    EXPECT_FALSE(controller.livePermissionStatus().inputMonitoringGranted);
    EXPECT_TRUE(controller.livePermissionStatus().accessibilityMissing);
    EXPECT_EQ(controller.livePermissionStatus().issue->kind, LivePermissionKind::inputMonitoring);
    EXPECT_GT(changes, 0);

    // The enabled agents come from the settings at each refresh.
    controller.handleDeviceState(TakeoverState::released());
    enableOnly(rig, {"claude-code"});
    controller.appDidBecomeActive();
    EXPECT_EQ(controller.livePermissionStatus(), LivePermissionStatus{});
    enableOnly(rig, {"kimi-code", "zcode"});
    controller.appDidBecomeActive();
    EXPECT_EQ(issueText(controller), StatusCopy::zcodeAndKimiAccessibilityOff);
}

TEST(AppControllerPermissions, WithoutACheckTheProbeAsksTheAccessibilityBus) {
    if (!PrivateBus::daemonPath()) GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus(false);
    ASSERT_TRUE(bus.running());
    FakeAccessibilityBus launcher(bus.address(), "unix:path=/tmp/a11y", true);
    ASSERT_TRUE(launcher.ready());
    ScopedEnvironment environment;
    environment.unset("AT_SPI_BUS_ADDRESS");
    ControllerRigOptions options;
    options.configure = [&](AppController::TestConfiguration& test) {
        test.checkAccessibility = nullptr;
        test.accessibilityBusAddress = bus.address();
    };
    ControllerRig rig(options);
    enableOnly(rig, {"kimi-code"});
    auto& controller = rig.make();
    EXPECT_FALSE(controller.livePermissionStatus().accessibilityMissing);
    launcher.setEnabled(false);
    controller.appDidBecomeActive();
    EXPECT_TRUE(controller.livePermissionStatus().accessibilityMissing);
    EXPECT_EQ(issueText(controller), StatusCopy::kimiAccessibilityOff);
}

TEST(AppControllerPermissions, AFailedResetRunsOncePerIdentityAndShowsTheStaleEntrySteps) {
    AccessibilityWorld world;
    ControllerRig rig(withWorld(world));
    enableOnly(rig, {"zcode"});
    auto& controller = rig.make();
    EXPECT_EQ(world.resets, 1);
    EXPECT_EQ(world.prompts, 0);
    EXPECT_TRUE(AppControllerTestAccess::accessibilityResetFailed(controller));
    EXPECT_EQ(issueText(controller), StatusCopy::staleAccessibilityEntry);
    EXPECT_EQ(rig.defaults->data(AccessibilityRecovery::requirementKey), "identity-1");

    controller.appDidBecomeActive();
    EXPECT_EQ(world.resets, 1);
    EXPECT_EQ(issueText(controller), StatusCopy::staleAccessibilityEntry);

    // Granted later: no issue, whatever the flag says.
    world.trusted = true;
    controller.appDidBecomeActive();
    EXPECT_FALSE(controller.livePermissionStatus().issue.has_value());

    // A new identity gets its own chance.
    world.trusted = false;
    world.requirement = "identity-2";
    world.answer = ResetResult::reset();
    controller.appDidBecomeActive();
    EXPECT_EQ(world.resets, 2);
    EXPECT_EQ(world.prompts, 1);
    EXPECT_FALSE(AppControllerTestAccess::accessibilityResetFailed(controller));
    EXPECT_EQ(issueText(controller), StatusCopy::zcodeAccessibilityOff);
}

TEST(AppControllerPermissions, TheRecoveryLeavesEverythingAloneWhenItHasNoCause) {
    struct Case {
        const char* name;
        bool trusted;
        std::vector<std::string> agents;
        std::optional<std::string> requirement;
        bool stores;
    };
    const Case cases[] = {
        {"trusted", true, {"zcode"}, "identity-1", false},
        {"no agent needs it", false, {"claude-code"}, "identity-1", false},
        {"no requirement", false, {"zcode"}, std::nullopt, false},
        {"empty requirement", false, {"zcode"}, std::string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccessibilityWorld world;
        world.trusted = c.trusted;
        world.requirement = c.requirement;
        ControllerRig rig(withWorld(world));
        enableOnly(rig, c.agents);
        auto& controller = rig.make();
        controller.appDidBecomeActive();
        EXPECT_EQ(world.resets, 0);
        EXPECT_EQ(rig.defaults->hasStoredValue(AccessibilityRecovery::requirementKey), c.stores);
        EXPECT_FALSE(AppControllerTestAccess::accessibilityResetFailed(controller));
    }
}

TEST(AppControllerPermissions, AnIdentityFirstSeenBeforeOnboardingIsRecordedAndNeverReset) {
    AccessibilityWorld world;
    {
        ControllerRig rig(withWorld(world, false));
        enableOnly(rig, {"zcode"});
        auto& controller = rig.make();
        EXPECT_EQ(world.resets, 0);
        EXPECT_EQ(rig.defaults->data(AccessibilityRecovery::requirementKey), "identity-1");
        EXPECT_EQ(issueText(controller), StatusCopy::zcodeAccessibilityOff);

        // The same settings after onboarding: this identity has had its chance.
        rig.defaults->set(AppPrefs::onboardingDoneKey, true);
        rig.controller.reset();
        auto& again = rig.make();
        EXPECT_EQ(world.resets, 0);
        EXPECT_EQ(issueText(again), StatusCopy::zcodeAccessibilityOff);
    }
}

TEST(AppControllerPermissions, AConfigurationWithoutAResetOperationFailsWithNoTestReset) {
    AccessibilityWorld world;
    world.answer.reset();
    ControllerRig rig(withWorld(world));
    enableOnly(rig, {"zcode", "kimi-code"});
    auto& controller = rig.make();
    EXPECT_TRUE(AppControllerTestAccess::accessibilityResetFailed(controller));
    EXPECT_EQ(issueText(controller), StatusCopy::staleAccessibilityEntry);
    EXPECT_EQ(world.prompts, 0);
}

TEST(AppControllerPermissions, TheLinuxResetHasNoEntryToRemove) {
    const auto result = AccessibilityRecovery::reset(VazadarVariant::bundleIdentifier());
    ASSERT_NE(result.failureReason(), nullptr);
    EXPECT_EQ(*result.failureReason(), AccessibilityRecovery::noEntryReason);
    EXPECT_EQ(ResetResult::failed("a"), ResetResult::failed("a"));
    EXPECT_NE(ResetResult::failed("a"), ResetResult::failed("b"));
    EXPECT_NE(ResetResult::failed(""), ResetResult::reset());
    EXPECT_EQ(ResetResult::reset(), ResetResult::reset());
}

TEST(AppControllerDerivedValues, OnlyTheExactStyleMirrorMirrorsTheKeypad) {
    ControllerRig rig;
    auto& controller = rig.make();
    EXPECT_TRUE(controller.popoverUsesDetailTiles());
    const std::pair<const char*, bool> cases[] = {{"mirror", false}, {"Mirror", true}, {"detail", true}, {"", true}};
    for (const auto& [style, detail] : cases) {
        rig.defaults->set(AppController::popoverTileStyleKey, style);
        EXPECT_EQ(controller.popoverUsesDetailTiles(), detail) << style;
    }
}

TEST(AppControllerDerivedValues, HookStatesAndClearedErrorsRepublishThePaneHostState) {
    ControllerRig rig;
    auto& controller = rig.make();
    auto pane = std::make_shared<RecordingPane>();
    AppControllerTestAccess::setPaneEndpoint(controller, pane);
    controller.setHookState(HookServerState::stopped());
    controller.setHookState(HookServerState::stopped());
    EXPECT_EQ(pane->published.size(), 2u);
    EXPECT_EQ(controller.hookState(), HookServerState::stopped());

    controller.clearErrors();
    ASSERT_EQ(pane->published.size(), 3u);
    EXPECT_EQ(pane->published.back().host, "ready");
    EXPECT_FALSE(pane->published.back().takeoverActive);

    controller.handleDeviceState(TakeoverState::error("exclusive access: another app holds the keypad"));
    ASSERT_TRUE(controller.keypadProblem().has_value());
    int changes = 0;
    controller.addChangeObserver([&] { ++changes; });
    controller.clearErrors();
    EXPECT_FALSE(controller.keypadProblem().has_value());
    EXPECT_FALSE(controller.lastError().has_value());
    EXPECT_FALSE(controller.trackerError().has_value());
    EXPECT_EQ(changes, 1);
}

TEST(AppControllerDerivedValues, ProvidersAnswerFallbacksOnceTheControllerIsGone) {
    ControllerRig rig;
    enableOnly(rig, {"claude-code", "codex"});
    auto& controller = rig.make();
    controller.handleSessions({session("a", 0), session("b", 1)});
    const auto developer = controller.developerModeProvider();
    const auto sample = controller.telemetrySampleProvider();
    EXPECT_TRUE(developer()) << "developer mode starts on";
    EXPECT_EQ(sample().sessions.size(), 2u);
    EXPECT_EQ(sample().enabledAgents, (std::unordered_set<AgentKind>{"claude-code", "codex"}));

    rig.controller.reset();
    EXPECT_FALSE(developer());
    const auto fallback = sample();
    EXPECT_TRUE(fallback.sessions.empty());
    EXPECT_FALSE(fallback.keypadConnected);
    EXPECT_FALSE(fallback.keypadDriven);
    EXPECT_EQ(fallback.enabledAgents.size(), AgentKind::builtIns().size());
    EXPECT_EQ(fallback.allowedExternal, 0);
    EXPECT_EQ(fallback.settings, TelemetrySettings::defaults());
}

TEST(AppControllerDerivedValues, TheBackgroundSessionsAnswerIsSafeAfterTheControllerGoesAndDeclineChangesNothing) {
    ControllerRig rig;
    auto& controller = rig.make();
    std::function<void()> accept;
    controller.setBackgroundSessionsPresenter(
        [&](const BackgroundSessionsPrompt&, std::function<void()> yes) { accept = std::move(yes); });
    controller.presentBackgroundSessionsPromptIfNeeded();
    ASSERT_TRUE(accept);
    // Declining is not calling the action.
    EXPECT_FALSE(rig.defaults->hasStoredValue(VazadarSettingsKey::showBackgroundSessions));
    rig.controller.reset();
    accept();
    EXPECT_FALSE(rig.defaults->hasStoredValue(VazadarSettingsKey::showBackgroundSessions));
}
