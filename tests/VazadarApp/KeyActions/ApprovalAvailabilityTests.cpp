#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/KeyActions/ApprovalAvailability.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using vazadar::testing::session;

namespace {

SessionSnapshot claudeWaiting() {
    auto s = session("c1", 0, SessionActivity::waitingPermission);
    s.pendingApproval = PendingApprovalInfo{.requestID = "req-1", .toolName = "Bash"};
    return s;
}

SessionSnapshot codexWaiting(std::optional<CodexDesktopApprovalTarget> desktop,
                             std::optional<CodexAppServerApprovalTarget> appServer,
                             std::optional<std::vector<std::string>> decisions = std::vector<std::string>{"accept",
                                                                                                          "decline"}) {
    auto s = session("thread-1", 0, SessionActivity::waitingPermission, "local", AgentKind::codex);
    s.pendingApproval = PendingApprovalInfo{.requestID = "codex-1", .toolName = "shell"};
    s.pendingApproval->desktopTarget = std::move(desktop);
    s.pendingApproval->appServerTarget = std::move(appServer);
    s.pendingApproval->availableDecisions = std::move(decisions);
    return s;
}

ApprovalAvailability::Facts facts(std::optional<SessionSnapshot> focused) {
    ApprovalAvailability::Facts f;
    f.focused = std::move(focused);
    f.phonePadEnabled = true;
    return f;
}

}  // namespace

TEST(ApprovalAvailability, KeypadDecisionsFollowTheSessionsRouteAndTheDisplay) {
    const CodexAppServerApprovalTarget appServer{.host = "local", .threadID = "thread-1", .identity = "codex-1"};
    struct Case {
        const char* name;
        ApprovalAvailability::Facts facts;
        bool native;  // the tracker's answer for an app-server request
        bool allow, deny;
    };
    auto away = facts(claudeWaiting());
    away.displayAway = true;
    const std::vector<Case> cases{
        {"claude with a route", facts(claudeWaiting()), false, true, true},
        {"display away", away, false, false, false},
        {"no focused session", facts(std::nullopt), false, false, false},
        {"codex without targets", facts(codexWaiting(std::nullopt, std::nullopt)), true, false, false},
        {"codex desktop here", facts(codexWaiting(CodexDesktopApprovalTarget{"thread-1", "local", "codex-1"}, std::nullopt)),
         false, true, true},
        {"codex desktop elsewhere",
         facts(codexWaiting(CodexDesktopApprovalTarget{"thread-1", "mini", "codex-1"}, std::nullopt)), false, false,
         false},
        {"codex desktop other thread",
         facts(codexWaiting(CodexDesktopApprovalTarget{"thread-2", "local", "codex-1"}, std::nullopt)), false, false,
         false},
        {"codex app server deliverable", facts(codexWaiting(std::nullopt, appServer)), true, true, true},
        {"codex app server not deliverable", facts(codexWaiting(std::nullopt, appServer)), false, false, false},
        {"codex offering only a deny",
         facts(codexWaiting(CodexDesktopApprovalTarget{"thread-1", "local", "codex-1"}, std::nullopt,
                            std::vector<std::string>{"decline"})),
         false, false, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        c.facts.canDecideNative = [native = c.native](const PendingApprovalInfo&) { return native; };
        EXPECT_EQ(ApprovalAvailability::canDecide(c.facts, true), c.allow);
        EXPECT_EQ(ApprovalAvailability::canDecide(c.facts, false), c.deny);
    }
}

TEST(ApprovalAvailability, PhonesDecideWhileAwayOnlyThroughAnAwayConnectionAndNeverWhileAKeyIsHeld) {
    struct Case {
        const char* name;
        bool displayAway, awayConnection, keyHeld, enabled;
        bool inputAllowed;
    };
    const std::vector<Case> cases{
        {"at the computer", false, false, false, true, true},
        {"locked, local phone", true, false, false, true, false},
        {"locked, Away phone", true, true, false, true, true},
        {"keypad key held", false, false, true, true, false},
        {"phone pad off", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = facts(claudeWaiting());
        f.displayAway = c.displayAway;
        f.activePhoneIsAway = c.awayConnection;
        f.keypadKeysHeld = c.keyHeld;
        f.phonePadEnabled = c.enabled;
        EXPECT_EQ(ApprovalAvailability::phoneInputAllowed(f), c.inputAllowed);
        EXPECT_EQ(ApprovalAvailability::canDecideFromPhone(f, true), c.inputAllowed);
        // The keypad never decides while the display is away.
        EXPECT_EQ(ApprovalAvailability::canDecide(f, true), !c.displayAway);
    }
}

TEST(ApprovalAvailability, ADemoSceneDecidesOnlyAtItsApprovalGateWhateverTheDisplay) {
    auto f = facts(claudeWaiting());
    f.demoPlaying = true;
    f.displayAway = true;
    f.phonePadEnabled = false;
    EXPECT_FALSE(ApprovalAvailability::canDecide(f, true));
    EXPECT_FALSE(ApprovalAvailability::canDecideFromPhone(f, true));
    f.demoApprovalGate = true;
    EXPECT_TRUE(ApprovalAvailability::canDecide(f, true));
    EXPECT_TRUE(ApprovalAvailability::canDecideFromPhone(f, false));
}

TEST(ApprovalAvailability, TheRefusalNamesTheFirstReasonThatApplies) {
    struct Case {
        const char* name;
        ApprovalAvailability::Facts facts;
        std::optional<std::string> reason;
    };
    auto away = facts(claudeWaiting());
    away.displayAway = true;
    auto remote = claudeWaiting();
    remote.host = "mini";
    auto waitingWithout = session("w", 0, SessionActivity::waitingPermission);
    auto denyOnly = codexWaiting(CodexDesktopApprovalTarget{"thread-1", "local", "codex-1"}, std::nullopt,
                                 std::vector<std::string>{"decline"});
    auto demo = facts(claudeWaiting());
    demo.demoPlaying = true;
    const std::vector<Case> cases{
        {"display away first", away, "display away"},
        {"no route", facts(remote), "no approval route"},
        {"waiting without a request", facts(waitingWithout), "no approval route"},
        {"idle session", facts(session("i", 0)), std::nullopt},
        {"allowable without a target", facts(codexWaiting(std::nullopt, std::nullopt)), "approval authority missing"},
        {"deny only", facts(denyOnly), "request cannot be allowed"},
        {"allowable", facts(claudeWaiting()), "approval authority missing"},
        {"demo", demo, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApprovalAvailability::allowRefusalReason(c.facts), c.reason);
    }
}
