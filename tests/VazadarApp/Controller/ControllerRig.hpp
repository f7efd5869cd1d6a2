#pragma once
// The real controller over a simulated keypad, a temporary home and a main queue the test runs.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/KeypadHandover.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarSessions/Integration/CLILocator.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/VazadarApp/Controller/CountingDevice.hpp"
#include "tests/VazadarApp/FrameLoopTestSupport.hpp"
#include "tests/VazadarDevice/SimFixture.hpp"
#include "tests/VazadarSessions/HookServer/LongHookServerLimits.hpp"
#include "tests/support/TempHome.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {

// Reaches the controller's private state.
class AppControllerTestAccess {
public:
    static uint64_t preferencesApplications(const AppController& c) { return c.preferencesApplications_; }
    static const std::shared_ptr<TelemetryRecording>& telemetry(const AppController& c) { return c.telemetry_; }
    static std::optional<double> appliedBrightness(const AppController& c) { return c.appliedBrightness_; }
    static bool handbackDispatched(const AppController& c) { return c.handbackDispatched_; }
    static void drainHandover(AppController& c) { c.handover_->drain(); }
    static uint64_t tuningsApplied(const AppController& c) { return c.tuningsApplied_; }
    static void setDemoScene(AppController& c, std::optional<std::string> id) { c.demoSceneID_ = std::move(id); }
    static const std::optional<std::vector<SessionSnapshot>>& realDemoSessions(const AppController& c) {
        return c.realDemoSessions_;
    }
    static void holdAllow(AppController& c, std::string uid, PendingApprovalInfo request) {
        c.allowHoldRequest_ = std::make_pair(std::move(uid), std::move(request));
    }
    static bool allowHeld(const AppController& c) { return c.allowHoldRequest_.has_value(); }
    static void holdSend(AppController& c, QuestionViewState state) { c.sendHoldState_ = std::move(state); }
    static bool sendHeld(const AppController& c) { return c.sendHoldState_.has_value(); }
    static bool accessibilityResetFailed(const AppController& c) { return c.accessibilityResetFailed_; }
    static void setAwayComputerID(AppController& c, std::string id) { c.awayComputerIDMirror_.set(std::move(id)); }
    static void setAwayEngine(AppController& c, std::shared_ptr<AwayEngineControlling> engine) {
        c.awayEngine_ = std::move(engine);
    }
    static void setPaneEndpoint(AppController& c, std::shared_ptr<PaneEndpointServing> pane) {
        c.paneEndpoint_ = std::move(pane);
    }
    static bool denyArmed(const AppController& c) { return c.denyPressRequest_.has_value(); }
    static void completeAllowHold(AppController& c) { c.completeAllowHold(); }
    static std::optional<Date> presentedQuestionReadyAt(const AppController& c) { return c.presentedQuestionReadyAt(); }
    static void setActivePhone(AppController& c, std::string connectionID, PadInputTicket ticket) {
        c.activePhoneConnectionID_ = std::move(connectionID);
        c.activePhoneInputTicket_ = std::move(ticket);
    }
    static void setHardwareContacts(AppController& c, std::set<std::string> contacts) {
        c.hardwareContacts_ = std::move(contacts);
    }
    static void setAway(AppController& c, bool enabled, bool allowed) {
        c.awayEnabled_ = enabled;
        c.awayAllowedOnThisMac_ = allowed;
    }
    static void setKeysWhileAway(AppController& c, KeysWhileAway keys) { c.keysWhileAway_ = keys; }
    static bool suspendedForAway(const AppController& c) { return c.frameLoopSuspendedForAway_; }
    static void setPhonePad(AppController& c, std::shared_ptr<PhonePadServing> pad) { c.phonePad_ = std::move(pad); }
    static void startQuestionSend(AppController& c, const std::string& uid, std::string sendID) {
        c.questionSends_[uid] = std::move(sendID);
        c.questionPickers_.at(uid).beginSending();
    }
    static void questionOutcome(AppController& c, QuestionAnswerOutcome outcome, const std::string& uid,
                                const std::string& sendID, const std::string& requestID) {
        c.handleQuestionOutcome(outcome, uid, sendID, requestID, 1);
    }
    static void setDemoPlayer(AppController& c, std::shared_ptr<DemoScenePlaying> player) {
        c.demoPlayer_ = std::move(player);
    }

};

}  // namespace vazadar

namespace vazadar::testing {

// Counts the wakes of the vendor's control bus.
class RecordingWake final : public LogiControlBusWaking {
public:
    void wake(const std::function<void(const std::string&)>& log) override {
        ++wakes;
        log("wake: ok");
    }
    std::atomic<int> wakes{0};
};

struct ControllerRigOptions {
    std::shared_ptr<RemoteEventStreamMaking> remoteStreams = nullptr;
    bool onboarded = true;
    bool autoTakeOver = true;
    // Whether the configuration uses the account service.
    bool requiresAccount = false;
    // The bus of a stand-in logind; none: an address where nothing listens.
    std::optional<std::string> logindBus = std::nullopt;
    std::optional<LockState> lockState = LockState{};
    // Replaces parts of session focus (the desktop's opener, app activation).
    std::function<void(SessionFocus::Dependencies&)> adjustSessionFocus = nullptr;
    // Adjusts the test configuration last (its accessibility check answers trusted by default).
    std::function<void(AppController::TestConfiguration&)> configure = nullptr;
    // The agents' app icons the controller hands the keys; none: no icons.
    std::shared_ptr<ProviderIconProviding> providerIcons = nullptr;
    // Last changes to the test configuration before the controller is made.
    std::function<void(AppController::TestConfiguration&)> adjust = nullptr;
    // The frame loop ticks only when the test steps `ControllerRig::frames`. The frame loop plans
    // from the tracker, so a test that hands the controller sessions of its own would see a frame
    // put the pad back on the grid.
    bool framesHeld = false;
};

class ControllerRig {
public:
    explicit ControllerRig(ControllerRigOptions options = {}) : options_(std::move(options)) {
        defaults = std::make_shared<PreferencesStore>(home.root() / "config" / "Vazadar" / "preferences.json");
        defaults->set(AppPrefs::onboardingDoneKey, options_.onboarded);
        defaults->set(VazadarSettingsKey::autoTakeOverOnLaunch, options_.autoTakeOver);
        sim = std::make_unique<test::SimDevice>();
        device = std::make_shared<CountingDevice>(sim->device);
    }
    ~ControllerRig() {
        if (controller && controller->started()) controller->shutdown();
        controller.reset();
        device.reset();
        main->runPending();
    }

    AppController& make() {
        AppController::Arguments arguments;
        arguments.defaults = defaults;
        arguments.mainQueue = main;
        arguments.device = device;
        arguments.requiresAccount = options_.requiresAccount;
        arguments.logiHandback = wake;
        arguments.providerIcons = options_.providerIcons;
        // Held requests stay held however slowly a loaded machine runs the test.
        auto environment = SessionTrackerEnvironment::makeDefault();
        environment.adjustHookServer = lengthenHookServerLimits;
        arguments.tracker = SessionTracker::create(std::move(environment));
        AppController::TestConfiguration test;
        test.logindBusAddress = options_.logindBus.value_or("unix:path=" + (home.root() / "no-bus").string());
        test.logindCallTimeout = neverTimesOut;
        if (options_.lockState) test.currentLockState = [state = *options_.lockState] { return state; };
        test.reduceMotion = [] { return false; };
        test.makeRemoteEventStream = options_.remoteStreams;
        test.uptime = [this] { return uptime.load(); };
        // The claude command line only inside the temporary home, never a copy on the machine.
        test.locateClaudeCLI = [] {
            CLILocator locator;
            locator.home = AppPaths::home();
            return locator.locate();
        };
        test.locateCodexApp = [] { return std::optional<std::filesystem::path>(); };
        test.adjustSessionFocus = options_.adjustSessionFocus;
        test.checkAccessibility = [] { return true; };
        if (options_.framesHeld) {
            frames.setNow(Date::now());
            test.frameScheduling = frames.scheduling();
        }
        if (options_.configure) options_.configure(test);
        if (options_.adjust) options_.adjust(test);
        arguments.testConfiguration = std::move(test);
        controller = AppController::create(std::move(arguments));
        return *controller;
    }

    // Runs the main queue until `done` holds. Some of what tests wait for changes on other
    // threads (the simulated keypad, the device) with no event on the main queue, so the queue
    // runs in slices of a few milliseconds and `done` is checked after each.
    template <class F>
    bool runUntil(F done, double limit = defaultWaitLimit) {
        const double end = monotonicSeconds() + limit;
        while (!main->runUntil([&] { return done(); }, 0.005))
            if (monotonicSeconds() >= end) return done();
        return true;
    }
    bool seized() {
        return runUntil([&] { return controller->takeover().isSeized() && sim->device->state().isSeized(); });
    }
    bool released() {
        return runUntil([&] {
            return std::holds_alternative<TakeoverState::Released>(controller->takeover().value) &&
                   std::holds_alternative<TakeoverState::Released>(sim->device->state().value);
        });
    }

    TempHome home;
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    std::shared_ptr<PreferencesStore> defaults;
    std::unique_ptr<test::SimDevice> sim;
    std::shared_ptr<CountingDevice> device;
    std::shared_ptr<RecordingWake> wake = std::make_shared<RecordingWake>();
    std::atomic<double> uptime{1000};
    // The frame loop's clock and timer with held frames: ticks run only when the test steps them.
    SteppedScheduling frames;
    std::shared_ptr<AppController> controller;

private:
    ControllerRigOptions options_;
};

}  // namespace vazadar::testing
