// The small rules of the key actions: command links, held-approval currency, question routes,
// phone key numbers and the keys-while-away gate.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/KeyActions/ApprovalCurrency.hpp"
#include "Vazadar/VazadarApp/KeyActions/CommandURL.hpp"
#include "Vazadar/VazadarApp/KeyActions/KeysWhileAwayGate.hpp"
#include "Vazadar/VazadarApp/KeyActions/PhonePress.hpp"
#include "Vazadar/VazadarApp/KeyActions/QuestionRoute.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using vazadar::testing::session;

TEST(CommandURL, SplitsTheHostOrFirstPieceFromTheRestDroppingEmptyPieces) {
    struct Case {
        const char* url;
        const char* command;
        const char* argument;
    };
    for (const auto& c : {
             Case{"vazadar://Keypad/On/Now", "keypad", "on/now"},
             Case{"vazadar://Menu", "menu", ""},
             Case{"vazadar:/settings//phone/", "settings", "phone"},
             Case{"vazadar:///Toggle", "toggle", ""},
             Case{"vazadar:", "", ""},
             Case{"VAZADAR://settings/Check-Setup", "settings", "check-setup"},
         }) {
        SCOPED_TRACE(c.url);
        const auto [command, argument] = CommandURL::split(URL::literal(c.url));
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(argument, c.argument);
    }
}

TEST(ApprovalCurrency, AQuestionOrAnotherRequestEndsAHeldApproval) {
    PendingApprovalInfo held{.requestID = "r1", .toolName = "Bash"};
    auto same = session("s", 0, SessionActivity::waitingPermission);
    same.pendingApproval = held;
    auto other = same;
    other.pendingApproval->commandSummary = "changed";
    auto asking = same;
    asking.pendingQuestion = PendingQuestionInfo{.requestID = "q1"};
    auto quiet = session("s", 0);
    struct Case {
        const char* name;
        std::optional<SessionSnapshot> session;
        bool superseded;
        bool current;
    };
    for (const auto& c : {Case{"same request", same, false, true}, Case{"superseded", same, true, false},
                          Case{"another request", other, false, false}, Case{"a question too", asking, false, false},
                          Case{"nothing pending", quiet, false, true}, Case{"no session", std::nullopt, false, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApprovalCurrency::isStillCurrent(held, c.session, c.superseded), c.current);
    }
}

TEST(QuestionRoute, KeysAnswerOnlyRoutesThatCanDeliver) {
    struct Case {
        const char* agent;
        const char* host;
        std::optional<std::string> requestID;
        bool holds;
    };
    for (const auto& c : {
             Case{"claude-code", "mini", std::nullopt, true},
             Case{"com.example.agent", "local", std::nullopt, true},
             Case{"codex", "local", "codex-desktop:1", true},
             Case{"codex", "local", "codex-app:1", false},
             Case{"codex", "mini", "codex-desktop:1", false},
             Case{"antigravity", "local", "antigravity:7", true},
             Case{"kimi-code", "local", "kimi:3", true},
             Case{"kimi-code", "local", std::nullopt, false},
             Case{"zcode", "local", "zcode:1", false},
         }) {
        SCOPED_TRACE(std::string(c.agent) + " " + c.host);
        auto s = session("q", 0, SessionActivity::waitingQuestion, c.host, AgentKind(c.agent));
        s.pendingQuestion = PendingQuestionInfo{.requestID = c.requestID};
        EXPECT_EQ(QuestionRoute::holds(s), c.holds);
    }
}

TEST(PhonePress, PhoneKeysBecomeKeypadEvents) {
    EXPECT_EQ(PhonePress::event(0, true), KeypadInputEvent::keyDown(0));
    EXPECT_EQ(PhonePress::event(8, false), KeypadInputEvent::keyUp(8));
    EXPECT_EQ(PhonePress::event(9, true), KeypadInputEvent::pageDown(PageButton::left));
    EXPECT_EQ(PhonePress::event(12, true), KeypadInputEvent::pageDown(PageButton::right));
    EXPECT_EQ(PhonePress::event(10, false), KeypadInputEvent::pageUp(PageButton::right));
    EXPECT_EQ(PhonePress::refusedLine(0, false, {}, {}),
              "phone press 0 dropped: active=false away=[] hardware=[] actions=true");
    EXPECT_EQ(PhonePress::refusedLine(3, true, {"screensAsleep", "locked"}, {"k4"}),
              R"(phone press 3 dropped: active=true away=["locked", "screensAsleep"] hardware=["k4"] actions=true)");
    EXPECT_EQ(PhonePress::mismatchLine(3), "phone press 3 dropped: presentation mismatch");
}

TEST(KeysWhileAwayGate, SuspendsOnlyWhenNoAwayPhoneCouldTakeOverAndActsOncePerChange) {
    using Action = KeysWhileAwayGate::Action;
    struct Case {
        KeysWhileAway keys;
        bool awayPhone, suspended;
        Action action;
    };
    for (const auto& c : {
             Case{KeysWhileAway::suspended, false, false, Action::suspend},
             Case{KeysWhileAway::suspended, false, true, Action::none},
             Case{KeysWhileAway::suspended, true, true, Action::resume},
             Case{KeysWhileAway::suspended, true, false, Action::none},
             Case{KeysWhileAway::orbsOnly, false, false, Action::none},
             Case{KeysWhileAway::live, false, true, Action::resume},
         }) {
        EXPECT_EQ(KeysWhileAwayGate::decide(c.keys, c.awayPhone, c.suspended), c.action);
    }
}
