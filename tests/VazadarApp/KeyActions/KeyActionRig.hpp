#pragma once
// The real controller, tracker and hook server on a temporary Unix socket with the keypad
// simulated, and the key input handlers' clock and timers moved by hand, so holds complete
// when the test says and never by real waiting.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/PendingResponse.hpp"

namespace vazadar::testing {

// Just past a hold's 0.6 s on the manual clock.
inline constexpr double pastHold = KeyInputHandler::holdSeconds + 0.05;

// A clock and one-shot timers for the key input handlers; timers fire on the test's thread,
// which runs the main queue.
class ManualKeyTimers {
public:
    double now() const { return clock_; }
    MainTimer schedule(double seconds, std::function<void()> action) {
        auto timer = MainTimer::make();
        // A real timer never fires early; it fires a little late.
        pending_.push_back({clock_ + seconds + lateness, order_++, timer.guard(std::move(action))});
        return timer;
    }
    // Moves the clock, firing each timer that falls due.
    void advance(double seconds) {
        const double end = clock_ + seconds;
        for (;;) {
            auto next = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
                return a.at < b.at || (a.at == b.at && a.order < b.order);
            });
            if (next == pending_.end() || next->at > end) break;
            auto action = std::move(next->action);
            clock_ = std::max(clock_, next->at);
            pending_.erase(next);
            action();
        }
        clock_ = end;
    }

private:
    struct Pending {
        double at;
        uint64_t order;
        std::function<void()> action;
    };
    static constexpr double lateness = 0.001;
    double clock_ = 100;
    uint64_t order_ = 0;
    std::vector<Pending> pending_;
};

// One hook call that the hook server holds until it is decided; its answer arrives later and
// wakes the main queue.
class HeldHook {
public:
    HeldHook(const std::string& socket, const std::string& path, const std::string& body,
             std::shared_ptr<MainQueue> main)
        : client_(HookSocketClient::unixSocket(socket)),
          response_(client_, postRequest(path, body), [main] { main->post([] {}); }) {}
    bool answered() const { return response_.ready(); }
    std::string body() {
        if (!answer_) answer_ = response_.get().value_or("");
        return bodyOf(*answer_);
    }
    // The decision's "behavior" ("allow" or "deny"), or the whole body when it has none.
    std::string decision() {
        const auto text = body();
        const auto decoded = JSONValue::decode(text);
        if (decoded) {
            if (const auto* plain = decoded->member("decision"); plain && plain->stringValue())
                return std::string(*plain->stringValue());
            const auto* output = decoded->member("hookSpecificOutput");
            const auto* decision = output ? output->member("decision") : nullptr;
            const auto* behavior = decision ? decision->member("behavior") : nullptr;
            if (behavior && behavior->stringValue()) return std::string(*behavior->stringValue());
        }
        return text;
    }

private:
    HookSocketClient client_;
    PendingResponse response_;
    std::optional<std::string> answer_;
};

inline std::string bashRequest(const std::string& session, const std::string& command = "ls -la /tmp") {
    return R"({"session_id":")" + session + R"(","tool_name":"Bash","tool_input":{"command":")" + command +
           R"(","description":"List"}})";
}

inline std::string questionRequest(const std::string& session) {
    return R"({"session_id":")" + session +
           R"(","tool_name":"AskUserQuestion","tool_input":{"questions":[)"
           R"({"question":"Which colour?","header":"Colour","multiSelect":false,"options":[{"label":"Red"},{"label":"Blue"}]}]}})";
}

class KeyActionRig {
public:
    // Held frames: the frame loop ticks only when the test steps it (ControllerRigOptions::framesHeld).
    enum class Frames { live, held };

    // `configure` adjusts the test configuration before the rig's own settings.
    explicit KeyActionRig(std::function<void(AppController::TestConfiguration&)> configure = nullptr,
                          Frames frames = Frames::live)
        : rig(options(std::move(configure), frames)) {}

    AppController& start() {
        auto& controller = rig.make();
        controller.start();
        EXPECT_TRUE(rig.seized());
        return controller;
    }
    AppController& controller() { return *rig.controller; }
    KeypadSim& sim() { return *rig.sim->sim; }
    std::string hookPath(const std::string& query = "") {
        return "/h/" + rig.defaults->string(VazadarSettingsKey::hookToken).value_or("") + "/PermissionRequest?wait=1" +
               query;
    }
    std::unique_ptr<HeldHook> hold(const std::string& body, const std::string& query = "") {
        return std::make_unique<HeldHook>(controller().hookSocketPath(), hookPath(query), body, rig.main);
    }
    // The session with this id once it waits with a request of its own.
    std::optional<SessionSnapshot> waiting(const std::string& sessionID, SessionActivity activity) {
        std::optional<SessionSnapshot> found;
        rig.runUntil([&] {
            for (const auto& s : controller().sessions())
                // A question counts once the hook server holds it (it then has its request id).
                if (s.id == sessionID && s.activity == activity &&
                    (s.pendingApproval || (s.pendingQuestion && s.pendingQuestion->requestID))) {
                    found = s;
                    return true;
                }
            return false;
        });
        return found;
    }
    // Holds the key that shows the session until it opens in the focus view.
    bool focus(const SessionSnapshot& session) {
        // A key that just changed occupant still addresses the previous one for a moment.
        std::optional<int> key;
        rig.runUntil([&] {
            for (int k = 0; k < 8 && !key; ++k)
                if (auto shown = controller().session(k); shown && shown->uid() == session.uid()) key = k;
            return key.has_value();
        });
        if (!key) return false;
        press({*key});
        timers->advance(pastHold);
        release();
        return controller().padMode() == PadMode::focus(session.uid());
    }
    // Keys go down on the simulator and reach the controller.
    void press(const std::set<int>& keys) {
        sim().pressKeys(keys);
        EXPECT_TRUE(rig.runUntil([&] { return controller().updateIdleFacts().keyHeld; }));
    }
    void release() {
        sim().pressKeys({});
        EXPECT_TRUE(rig.runUntil([&] { return !controller().updateIdleFacts().keyHeld; }));
    }
    bool answered(HeldHook& hook) {
        return rig.runUntil([&] { return hook.answered(); });
    }

    // What the controller asked the desktop to do.
    struct Desktop {
        std::vector<URL> opened;
        int overlayToggles = 0;
    };

    std::shared_ptr<ManualKeyTimers> timers = std::make_shared<ManualKeyTimers>();
    std::shared_ptr<Desktop> desktop = std::make_shared<Desktop>();
    ControllerRig rig;

private:
    ControllerRigOptions options(std::function<void(AppController::TestConfiguration&)> configure, Frames frames) {
        ControllerRigOptions options;
        options.configure = std::move(configure);
        options.framesHeld = frames == Frames::held;
        options.adjust = [timers = timers, desktop = desktop](AppController::TestConfiguration& test) {
            test.openURL = [desktop](const URL& url) {
                desktop->opened.push_back(url);
                return true;
            };
            test.onToggleOverlay = [desktop] { ++desktop->overlayToggles; };
            test.keyInputNow = [timers] { return timers->now(); };
            test.keyInputSchedule = [timers](double seconds, std::function<void()> action) {
                return timers->schedule(seconds, std::move(action));
            };
        };
        return options;
    }
};

}  // namespace vazadar::testing
