// The key input handler driven by scripts of events against a recording target, with a clock
// and a scheduler moved by hand. The scheduler fires every timer at its time whether or not
// it was invalidated: the handler must not rely on a timer being cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/KeyInput/KeyInputHandler.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/VazadarApp/KeyInput/RecordingKeyInputTarget.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::RecordingKeyInputTarget;

constexpr double wallOffset = 800000000;

struct Harness {
    struct Pending {
        double at;
        uint64_t order;
        std::function<void()> action;
    };

    RecordingKeyInputTarget target;
    double clock = 50;
    std::vector<Pending> pending;
    uint64_t scheduled = 0;
    std::unique_ptr<KeyInputHandler> handler = std::make_unique<KeyInputHandler>(
        target, [this] { return clock; },
        [this](double seconds, std::function<void()> action) {
            pending.push_back({clock + seconds, scheduled++, std::move(action)});
            return MainTimer::make();
        },
        [this] { return wall(); });

    Date wall() const { return Date{wallOffset + clock}; }

    // Moves the clock, firing each timer that falls due at its own time.
    void advance(double seconds) {
        double end = clock + seconds;
        while (auto next = takeNext(end)) {
            clock = std::max(clock, next->at);
            next->action();
        }
        clock = end;
    }
    // Moves the clock without firing anything: a late timer.
    void skew(double seconds) { clock += seconds; }
    // Fires the next timer `early` seconds before its time.
    void fireEarly(double early) {
        if (auto next = takeNext(1e300)) {
            clock = std::max(clock, next->at - early);
            next->action();
        }
    }

private:
    std::optional<Pending> takeNext(double until) {
        auto first = std::min_element(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
            return a.at < b.at || (a.at == b.at && a.order < b.order);
        });
        if (first == pending.end() || first->at > until) return std::nullopt;
        Pending next = std::move(*first);
        pending.erase(first);
        return next;
    }
};

using Step = std::function<void(Harness&)>;
Step down(int64_t k) {
    return [k](Harness& h) { h.handler->handleKey(KeypadInputEvent::keyDown(k)); };
}
Step up(int64_t k) {
    return [k](Harness& h) { h.handler->handleKey(KeypadInputEvent::keyUp(k)); };
}
Step pageDown(PageButton b) {
    return [b](Harness& h) { h.handler->handleKey(KeypadInputEvent::pageDown(b)); };
}
Step pageUp(PageButton b) {
    return [b](Harness& h) { h.handler->handleKey(KeypadInputEvent::pageUp(b)); };
}
Step wait(double s) {
    return [s](Harness& h) { h.advance(s); };
}
Step skew(double s) {
    return [s](Harness& h) { h.skew(s); };
}
Step fireEarly(double s) {
    return [s](Harness& h) { h.fireEarly(s); };
}
Step tap(int64_t k) {
    return [k](Harness& h) { h.handler->tap(k); };
}
Step longPress(int64_t k) {
    return [k](Harness& h) { h.handler->handlePaneInput(k); };
}
Step scroll(int64_t n) {
    return [n](Harness& h) { h.handler->handleScroll(n); };
}
Step reset() {
    return [](Harness& h) { h.handler->reset(); };
}
Step set(std::function<void(RecordingKeyInputTarget&)> change) {
    return [change = std::move(change)](Harness& h) { change(h.target); };
}
// Proves the question `after` seconds from now: the pick time from which picks count.
Step proveQuestion(double after) {
    return [after](Harness& h) { h.target.pickAllowedAt = h.wall().addingTimeInterval(after); };
}

constexpr auto L = PageButton::left;
constexpr auto R = PageButton::right;

QuestionViewState questionView(std::string requestID, bool answerable = true) {
    PendingQuestionInfo info;
    info.requestID = requestID;
    info.digest = "d-" + requestID;
    QuestionSpec spec;
    spec.text = "which?";
    spec.options = {{"a", ""}, {"b", ""}, {"c", ""}};
    if (!answerable) spec.options.resize(1);
    info.questions = {spec};
    return QuestionViewState("claude/local/s1", info, Date{wallOffset});
}

void grid(RecordingKeyInputTarget& t) {
    for (int64_t k = 0; k < 8; ++k) t.sessions[k] = testing::session("s" + std::to_string(k), k);
    HubNavigationTarget hub;
    hub.sessionUID = "hubtarget";
    t.hub = hub;
}
void focus(RecordingKeyInputTarget& t) {
    grid(t);
    t.mode = PadMode::focus("claude/local/s1");
    t.focused = testing::session("s1", 1);
}
void question(RecordingKeyInputTarget& t) {
    focus(t);
    t.questionShows = true;
    t.question = questionView("q1");
}
void subagents(RecordingKeyInputTarget& t) {
    grid(t);
    t.mode = PadMode::subagents("claude/local/s1", 0);
    t.subagents = {{0, "a0"}, {3, "a3"}};
}
void picker(RecordingKeyInputTarget& t) {
    grid(t);
    t.pickerOpen = true;
    t.pickerTopics = {{0, "t0"}, {2, "t2"}};
}

struct Script {
    std::string name;
    std::function<void(RecordingKeyInputTarget&)> setup;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

std::vector<Script> scripts() {
    return {
        // Grid taps and holds.
        {"grid tap", grid, {down(3), wait(0.59), up(3)}, {"tap s3@3"}},
        {"grid hold fires once", grid, {down(3), wait(0.6), up(3), wait(1)}, {"hold s3@3"}},
        {"tap acts on the session seen at key down", grid,
         {down(3), set([](auto& t) { t.sessions[3] = testing::session("other", 3); }), up(3)}, {"tap s3@3"}},
        {"second key and foreign release ignored", grid, {down(3), down(4), up(4), wait(0.3), up(3), up(3)},
         {"tap s3@3"}},
        {"revision change drops the tap", grid, {down(3), set([](auto& t) { t.revision = 1; }), up(3)}, {}},
        {"revision change drops the hold", grid, {down(3), set([](auto& t) { t.revision = 1; }), wait(0.6), up(3)},
         {}},
        {"mode change drops the tap", grid, {down(3), set([](auto& t) { t.mode = PadMode::focus("x"); }), up(3)},
         {}},
        {"stale timer of an earlier press does nothing", grid,
         {down(3), wait(0.3), up(3), down(3), wait(0.35), up(3)}, {"tap s3@3", "tap s3@3"}},
        {"key beyond 8 in the grid does nothing", grid, {down(9), wait(1), up(9)}, {}},
        // Hub key.
        {"hub tap follows the target seen at key down", grid,
         {down(8), set([](auto& t) { t.hub->sessionUID = "later"; }), up(8)}, {"follow(hubtarget)"}},
        {"hub hold", grid, {down(8), wait(0.6), up(8)}, {"holdHub"}},
        {"hub timer early, release completes the hold", grid, {down(8), fireEarly(0.05), skew(0.1), up(8)},
         {"holdHub"}},
        // Focus view.
        {"focus key 4 taps the focused session", focus, {down(4), up(4)}, {"tap s1@4"}},
        {"focus key 3 returns to the grid", focus, {down(3), up(3)}, {"cancelKeyInteractions"}},
        {"focus agents key opens subagents", focus, {down(1), up(1)}, {"openSubagentsView"}},
        {"focus key 4 held is still a tap", focus, {down(4), wait(1), up(4)}, {"tap s1@4"}},
        {"allow hold completes", [](auto& t) { focus(t); t.canAllow = true; }, {down(8), wait(0.6), up(8)},
         {"startAllowHold", "completeAllowHold"}},
        {"allow released at 0.5 s", [](auto& t) { focus(t); t.canAllow = true; }, {down(8), wait(0.5), up(8), wait(1)},
         {"startAllowHold", "endAllowHold"}},
        {"allow completes at release after a late timer", [](auto& t) { focus(t); t.canAllow = true; },
         {down(8), skew(0.7), up(8), wait(1)}, {"startAllowHold", "completeAllowHold"}},
        {"allow timer early, release completes", [](auto& t) { focus(t); t.canAllow = true; },
         {down(8), fireEarly(0.02), skew(0.05), up(8)}, {"startAllowHold", "completeAllowHold"}},
        {"allow not possible arms and returns to the grid", focus, {down(8), wait(1), up(8)},
         {"armAllowHold", "cancelKeyInteractions"}},
        {"page button during allow ends it", [](auto& t) { focus(t); t.canAllow = true; },
         {down(8), wait(0.3), pageDown(R), pageUp(R), wait(1), up(8)},
         {"startAllowHold", "endAllowHold", "stepFocus(1)"}},
        {"allow hold loses to a revision change", [](auto& t) { focus(t); t.canAllow = true; },
         {down(8), set([](auto& t) { t.revision = 7; }), wait(0.6), up(8)}, {"startAllowHold", "endAllowHold"}},
        {"deny on release", [](auto& t) { focus(t); t.canDeny = true; }, {down(6), up(6)},
         {"beginDenyPress", "denyPresentedRequest"}},
        {"deny no longer possible at release", [](auto& t) { focus(t); t.canDeny = true; },
         {down(6), set([](auto& t) { t.canDeny = false; }), up(6)}, {"beginDenyPress", "cancelKeyInteractions"}},
        // Page buttons and the chord.
        {"left page", grid, {pageDown(L), pageUp(L)}, {"setPage(-1)"}},
        {"right page in focus steps focus", focus, {pageDown(R), pageUp(R)}, {"stepFocus(1)"}},
        {"page in subagent focus leaves it", [](auto& t) { t.mode = PadMode::subagentFocus("p", "a", 0); },
         {pageDown(L), pageUp(L)}, {"leaveSubagentFocus"}},
        {"page steps questions when several", [](auto& t) { question(t); t.severalQuestions = true; },
         {pageDown(L), pageUp(L)}, {"stepQuestion(-1)"}},
        {"page after a revision change pages nothing", grid,
         {pageDown(R), set([](auto& t) { t.revision = 2; }), pageUp(R)}, {}},
        {"page gesture whose subagents page moved pages nothing", subagents,
         {pageDown(R), set([](auto& t) { t.mode = PadMode::subagents("claude/local/s1", 1); }), pageUp(R)}, {}},
        {"repeated page down is one press", grid, {pageDown(R), pageDown(R), pageUp(R), pageUp(R)}, {"setPage(1)"}},
        {"chord releases once and pages nothing", grid,
         {pageDown(L), pageDown(R), wait(1.5), pageUp(L), pageUp(R)}, {"releaseKeypad"}},
        {"chord held on and pressed again releases once", grid,
         {pageDown(L), pageDown(R), wait(3), pageUp(L), pageDown(L), wait(2), pageUp(L), pageUp(R)},
         {"releaseKeypad"}},
        {"both buttons for 1 s page nothing", grid, {pageDown(L), pageDown(R), wait(1), pageUp(R), pageUp(L), wait(1)},
         {}},
        {"chord timer of a broken chord does nothing", grid,
         {pageDown(L), pageDown(R), wait(1), pageUp(R), pageDown(R), wait(1), pageUp(R), pageUp(L), wait(2)}, {}},
        // Scrolls.
        {"scroll of +3 steps once", grid, {scroll(3)}, {"setPage(3)"}},
        {"scroll of -1 is a left page press", grid, {scroll(-1)}, {"setPage(-1)"}},
        {"scroll of 0 and scroll while a key is down do nothing", grid, {scroll(0), down(3), scroll(2), up(3)},
         {"tap s3@3"}},
        // Questions.
        {"option tap before confirmation does nothing", question, {down(0), up(0), down(6), up(6)}, {}},
        {"option tap after confirmation plus 0.3 s picks", question,
         {proveQuestion(0.3), skew(0.3), down(6), up(6), down(0), up(0)},
         {"pickQuestionOption(3)", "pickQuestionOption(0)"}},
        {"option tap before the proven time does nothing", question,
         {proveQuestion(0.3), skew(0.2), down(2), up(2)}, {}},
        {"pick time moved under the finger drops the pick", question,
         {proveQuestion(0), down(1), proveQuestion(-1), up(1)}, {}},
        {"question changed under the finger drops the pick", question,
         {proveQuestion(0), down(1), set([](auto& t) { t.question = questionView("q2"); }), up(1)}, {}},
        {"question keys 7, 8, 3 and 4", [](auto& t) { question(t); t.shownPickAt = Date{wallOffset}; },
         {down(7), up(7), down(8), up(8), down(3), up(3), down(4), up(4)},
         {"answerOnComputer", "advanceQuestion", "cancelKeyInteractions", "tap s1@4"}},
        {"unanswerable question: 8 hands over, options do nothing",
         [](auto& t) {
             question(t);
             t.question = questionView("q1", false);
             t.shownPickAt = Date{wallOffset};
         },
         {proveQuestion(0), down(0), up(0), down(8), up(8), down(4), up(4)}, {"answerOnComputer", "tap s1@4"}},
        {"question appearing under a focus press does nothing", focus,
         {down(3), set([](auto& t) { t.questionShows = true; }), up(3)}, {}},
        {"send hold sends", [](auto& t) { question(t); t.canSend = true; },
         {proveQuestion(0), down(8), wait(0.6), up(8)}, {"beginSendHold", "sendQuestionAnswer"}},
        {"send hold released early", [](auto& t) { question(t); t.canSend = true; },
         {proveQuestion(0), down(8), wait(0.4), up(8), wait(1)}, {"beginSendHold", "endSendHold"}},
        {"send hold without proof never begins", [](auto& t) { question(t); t.canSend = true; },
         {down(8), wait(1), up(8)}, {}},
        {"send hold on a changed question ends without sending", [](auto& t) { question(t); t.canSend = true; },
         {proveQuestion(0), down(8), set([](auto& t) { t.question = questionView("q2"); }), wait(0.6), up(8)},
         {"beginSendHold", "endSendHold"}},
        {"page button during send hold ends it", [](auto& t) { question(t); t.canSend = true; },
         {proveQuestion(0), down(8), pageDown(L), wait(1), pageUp(L), up(8)},
         {"beginSendHold", "endSendHold", "stepFocus(-1)"}},
        {"send completes at release after a late timer", [](auto& t) { question(t); t.canSend = true; },
         {proveQuestion(0), down(8), skew(0.8), up(8), wait(1)}, {"beginSendHold", "sendQuestionAnswer"}},
        // Subagents and subagent focus.
        {"subagent tap opens its focus", subagents, {down(3), up(3)}, {"openSubagentFocus(a3,3)"}},
        {"subagents key 8 and empty agents key leave", subagents, {down(8), up(8), down(1), up(1), down(5), up(5)},
         {"leaveSubagentsView", "leaveSubagentsView"}},
        {"subagents hold on 8 returns to the grid", subagents, {down(8), wait(0.6), up(8), down(3), wait(0.6), up(3)},
         {"cancelKeyInteractions"}},
        {"page button during a subagents press ends it", subagents, {down(3), pageDown(R), up(3), pageUp(R)},
         {"setPage(1)"}},
        {"subagent focus: any release leaves", [](auto& t) { t.mode = PadMode::subagentFocus("p", "a", 0); },
         {down(5), wait(1), up(5)}, {"leaveSubagentFocus"}},
        // Topic picker.
        {"picker tap selects the topic", picker, {down(2), up(2)}, {"selectTopic(t2)"}},
        {"picker key 8 closes", picker, {down(8), up(8)}, {"selectTopic(-)"}},
        {"picker hold on 8 closes once", picker, {down(8), wait(0.6), up(8)}, {"selectTopic(-)"}},
        {"picker hold elsewhere does nothing", picker, {down(2), wait(0.6), up(2)}, {}},
        {"picker topic moved under the finger", picker,
         {down(2), set([](auto& t) { t.pickerTopics[2] = "t9"; }), up(2)}, {}},
        {"picker closed under the finger", picker, {down(2), set([](auto& t) { t.pickerOpen = false; }), up(2)}, {}},
        // Resets and refused input.
        {"reset between down and up", grid, {down(3), reset(), up(3), wait(1)}, {}},
        {"reset during allow ends it and its timer is harmless", [](auto& t) { focus(t); t.canAllow = true; },
         {down(8), reset(), wait(1), up(8)}, {"startAllowHold", "endAllowHold"}},
        {"reset during send ends it", [](auto& t) { question(t); t.canSend = true; },
         {proveQuestion(0), down(8), reset(), wait(1), up(8)}, {"beginSendHold", "endSendHold"}},
        {"reset during the chord", grid, {pageDown(L), pageDown(R), reset(), wait(2), pageUp(L), pageUp(R)}, {}},
        {"reset between page down and up", grid, {pageDown(L), reset(), pageUp(L)}, {}},
        {"refused input drops the press", grid,
         {down(3), set([](auto& t) { t.accepts = false; }), pageDown(L), set([](auto& t) { t.accepts = true; }),
          up(3), pageUp(L)},
         {}},
        {"refused input at the hold timer", grid, {down(3), set([](auto& t) { t.accepts = false; }), wait(0.6),
                                                   set([](auto& t) { t.accepts = true; }), up(3)},
         {}},
        {"refused input refuses scrolls", [](auto& t) { t.accepts = false; }, {scroll(3), scroll(1)}, {}},
        // Taps and long presses from the popover and the pane.
        {"tap entry point", grid, {tap(3), tap(9), tap(-1)}, {"tap s3@3"}},
        {"tap while a key is down is ignored", grid, {down(2), tap(3), up(2)}, {"tap s2@2"}},
        {"long press holds a session key", grid, {longPress(3), wait(1)}, {"hold s3@3"}},
        {"long press on the hub", grid, {longPress(8)}, {"holdHub"}},
        {"long press allows", [](auto& t) { focus(t); t.canAllow = true; }, {longPress(8), wait(1)},
         {"startAllowHold", "completeAllowHold"}},
        {"long press sends", [](auto& t) { question(t); t.canSend = true; }, {proveQuestion(0), longPress(8)},
         {"beginSendHold", "sendQuestionAnswer"}},
        {"long press closes the picker", picker, {longPress(8)}, {"selectTopic(-)"}},
        {"long press in subagents on 8", subagents, {longPress(8)}, {"cancelKeyInteractions"}},
        {"long press on a focus key is a tap", focus, {longPress(4)}, {"tap s1@4"}},
    };
}

TEST(KeyInputHandlerTest, Scripts) {
    for (const auto& script : scripts()) {
        SCOPED_TRACE(script.name);
        Harness h;
        if (script.setup) script.setup(h.target);
        for (const auto& step : script.steps) step(h);
        EXPECT_EQ(h.target.calls, script.expected);
        // Whatever happened, a reset leaves nothing armed: later timers and releases do nothing.
        h.target.calls.clear();
        h.handler->reset();
        h.advance(5);
        for (int64_t k = 0; k < 9; ++k) h.handler->handleKey(KeypadInputEvent::keyUp(k));
        h.handler->handleKey(KeypadInputEvent::pageUp(L));
        h.handler->handleKey(KeypadInputEvent::pageUp(R));
        EXPECT_EQ(h.target.calls, std::vector<std::string>{}) << "after reset";
    }
}

TEST(KeyInputHandlerTest, EveryEventAndMultiStepScrollIsNoted) {
    Harness h;
    grid(h.target);
    h.target.accepts = false;
    h.handler->handleKey(KeypadInputEvent::keyDown(1));
    h.handler->handleScroll(4);
    h.target.accepts = true;
    h.handler->handleScroll(-1);  // a page press and release
    EXPECT_EQ(h.target.noteCount, 4);
}

TEST(KeyInputHandlerTest, DenyPressIsForgottenAtEveryPressEndAndReset) {
    Harness h;
    focus(h.target);
    h.target.canDeny = true;
    h.handler->handleKey(KeypadInputEvent::keyDown(6));
    h.handler->handleKey(KeypadInputEvent::keyUp(6));
    EXPECT_EQ(h.target.clearDenyCount, 1);
    h.handler->handleKey(KeypadInputEvent::keyDown(6));
    h.handler->reset();
    EXPECT_EQ(h.target.clearDenyCount, 2);
    // The release after the reset is not the held key any more.
    h.handler->handleKey(KeypadInputEvent::keyUp(6));
    EXPECT_EQ(h.target.calls, (std::vector<std::string>{"beginDenyPress", "denyPresentedRequest", "beginDenyPress"}));
}

TEST(KeyInputHandlerTest, InputValidityRefusesAndResets) {
    Harness h;
    grid(h.target);
    bool valid = true;
    h.handler->setInputValidity([&] { return valid; });
    h.handler->handleKey(KeypadInputEvent::keyDown(2));
    valid = false;
    h.advance(1);
    valid = true;
    h.handler->handleKey(KeypadInputEvent::keyUp(2));
    EXPECT_EQ(h.target.calls, std::vector<std::string>{});
    EXPECT_FALSE(h.handler->downKey());
}

TEST(KeyInputHandlerTest, PopoverKeyIsResetBeforeATap) {
    Harness h;
    grid(h.target);
    h.handler->setPopoverKey(5);
    h.handler->tap(4);
    EXPECT_EQ(h.target.calls, std::vector<std::string>{"tap s4@4"});
    EXPECT_FALSE(h.handler->popoverKey());
}

TEST(KeyInputHandlerTest, OwnerResettingOnCancelLeavesNothingBehind) {
    Harness h;
    focus(h.target);
    h.target.onAction = [&](const std::string& line) {
        if (line == "cancelKeyInteractions") {
            h.target.mode = PadMode::grid();
            h.handler->reset();
        }
    };
    h.handler->handleKey(KeypadInputEvent::keyDown(3));
    h.handler->handleKey(KeypadInputEvent::keyUp(3));
    h.handler->handleKey(KeypadInputEvent::keyDown(5));
    h.handler->handleKey(KeypadInputEvent::keyUp(5));
    EXPECT_EQ(h.target.calls, (std::vector<std::string>{"cancelKeyInteractions", "tap s5@5"}));
}

TEST(KeyInputHandlerTest, TimersOutlivingTheHandlerDoNothing) {
    Harness h;
    grid(h.target);
    h.handler->handleKey(KeypadInputEvent::keyDown(3));
    h.handler->handleKey(KeypadInputEvent::pageDown(L));
    h.handler->handleKey(KeypadInputEvent::pageDown(R));
    h.handler.reset();
    h.advance(5);
    EXPECT_EQ(h.target.calls, std::vector<std::string>{});
}

TEST(KeyInputHandlerTest, AgentsKeyIsWhereTheDefaultFocusLayoutShowsAgents) {
    EXPECT_EQ(KeyInputHandler::agentsKey(), std::optional<int64_t>(1));
}

TEST(KeyInputHandlerTest, DefaultScheduleRunsOnTheMainQueueUnlessInvalidated) {
    RunLoopMainQueue queue;
    auto schedule = KeyInputHandler::defaultSchedule(queue);
    std::vector<int> ran;
    auto first = schedule(0.01, [&] { ran.push_back(1); });
    auto second = schedule(0, [&] { ran.push_back(2); });
    first.invalidate();
    queue.post([&] { ran.push_back(3); });
    auto third = schedule(0.02, [&] { ran.push_back(4); });
    ASSERT_TRUE(queue.runUntil([&] { return ran.size() == 3; }, testing::defaultWaitLimit));
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 4}));
}

}  // namespace
}  // namespace vazadar
