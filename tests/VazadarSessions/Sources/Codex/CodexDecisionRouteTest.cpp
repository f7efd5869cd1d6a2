// The checks of native Codex decisions, case by case, against a holder that shows one request.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexDecisionRoute.hpp"
#include "tests/support/ManualClock.hpp"

namespace vazadar {
namespace {

class ShowingHolder : public TrackerSource {
public:
    void stop() override {}
    std::optional<PendingApprovalInfo> pendingApproval(const std::string& id) const override {
        auto found = approvals.find(id);
        return found != approvals.end() ? std::optional(found->second) : std::nullopt;
    }
    bool canDecide(const PendingApprovalInfo& info) override { return pendingApproval(info.requestID).has_value(); }
    void decide(const PendingApprovalInfo& info, bool, std::function<void(ApprovalDecisionOutcome)> completion) override {
        decided.push_back(info.requestID);
        completion(ApprovalDecisionOutcome::delivered);
    }

    std::map<std::string, PendingApprovalInfo> approvals;
    std::vector<std::string> decided;
};

class Host : public CodexDecisionHost {
public:
    bool codexDecisionsOn() const override { return on; }
    std::shared_ptr<TrackerSource> holder(RequestHolder) const override { return source; }
    Date decisionNow() const override { return clock.now(); }
    bool isRemoteHostDown(const std::string& host) const override { return host == "down"; }
    const std::vector<SessionSnapshot>& lastPublished() const override { return published; }

    bool on = true;
    std::shared_ptr<ShowingHolder> source = std::make_shared<ShowingHolder>();
    testing::ManualClock clock;
    std::vector<SessionSnapshot> published;
};

class CodexDecisionRouteTest : public ::testing::Test {
protected:
    PendingApprovalInfo desktopRequest(const std::string& id) {
        PendingApprovalInfo info;
        info.requestID = id;
        info.toolName = "Bash";
        info.requestedAt = host.clock.now();
        info.maxAgeSeconds = 120;
        info.desktopTarget = CodexDesktopApprovalTarget{"thread", "local", id};
        info.availableDecisions = {"accept", "decline"};
        return info;
    }
    PendingApprovalInfo appServerRequest(const std::string& id, std::string where) {
        PendingApprovalInfo info = desktopRequest(id);
        info.desktopTarget.reset();
        info.appServerTarget = CodexAppServerApprovalTarget{std::move(where), "thread", "turn", "item", id};
        return info;
    }

    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("test.codex.route");
    Host host;
    CodexDecisionRoute route{queue, host};
};

TEST_F(CodexDecisionRouteTest, DesktopDecisionsNeedTheLocalRequestAsItStandsWithinItsAge) {
    struct Case {
        const char* name;
        std::function<void(PendingApprovalInfo& sent, std::optional<PendingApprovalInfo>& shown, Host&)> change;
        double age;
        bool allow;
        std::optional<ApprovalDecisionOutcome> outcome;  // none: dropped at hand-over
    };
    const std::vector<Case> cases = {
        {"as shown", {}, 0, true, ApprovalDecisionOutcome::delivered},
        {"exactly the maximum age", {}, 120, true, ApprovalDecisionOutcome::delivered},
        {"past the maximum age", {}, 120.001, true, ApprovalDecisionOutcome::expired},
        {"expired before the holder is asked", [](auto&, auto& shown, auto&) { shown.reset(); }, 121, true,
         ApprovalDecisionOutcome::expired},
        {"decisions off", [](auto&, auto&, Host& h) { h.on = false; }, 500, true, ApprovalDecisionOutcome::disabled},
        {"another identity", [](auto& sent, auto& shown, auto&) { sent.desktopTarget->identity = shown->desktopTarget->identity = "codex-desktop:2"; },
         0, true, ApprovalDecisionOutcome::unknownRequest},
        {"another computer", [](auto& sent, auto& shown, auto&) { sent.desktopTarget->hostID = shown->desktopTarget->hostID = "mac"; }, 0,
         true, ApprovalDecisionOutcome::unknownRequest},
        {"deny not offered", [](auto& sent, auto& shown, auto&) { sent.availableDecisions = shown->availableDecisions = {"accept"}; },
         0, false, ApprovalDecisionOutcome::unknownRequest},
        {"deny as cancel", [](auto& sent, auto& shown, auto&) { sent.availableDecisions = shown->availableDecisions = {"cancel"}; },
         0, false, ApprovalDecisionOutcome::delivered},
        {"no decisions listed", [](auto& sent, auto& shown, auto&) { sent.availableDecisions.reset(); shown->availableDecisions.reset(); },
         0, true, ApprovalDecisionOutcome::unknownRequest},
        {"changed since shown", [](auto&, auto& shown, auto&) { shown->toolName = "Edit"; }, 0, true,
         ApprovalDecisionOutcome::unknownRequest},
        {"no longer shown", [](auto&, auto& shown, auto&) { shown.reset(); }, 0, true, ApprovalDecisionOutcome::unknownRequest},
        {"no holder", [](auto&, auto&, Host& h) { h.source = nullptr; }, 0, true, ApprovalDecisionOutcome::unknownRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        CodexDecisionRoute route{queue, host};
        auto sent = desktopRequest("codex-desktop:1");
        std::optional<PendingApprovalInfo> shown = sent;
        if (c.change) c.change(sent, shown, host);
        if (shown && host.source) host.source->approvals[shown->requestID] = *shown;
        host.clock.advance(c.age);
        std::optional<ApprovalDecisionOutcome> outcome;
        queue->sync([&] { route.decideDesktop(sent, c.allow, [&](ApprovalDecisionOutcome o) { outcome = o; }); });
        EXPECT_EQ(outcome, c.outcome);
        if (host.source) {
            EXPECT_EQ(host.source->decided.size(), outcome == ApprovalDecisionOutcome::delivered ? 1u : 0u);
        }
    }
}

TEST_F(CodexDecisionRouteTest, AHandOverThatGaveUpDropsTheDecision) {
    auto info = desktopRequest("codex-desktop:1");
    host.source->approvals[info.requestID] = info;
    bool completed = false;
    queue->sync([&] { route.decideDesktop(info, true, [&](ApprovalDecisionOutcome) { completed = true; }, [] { return false; }); });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(host.source->decided.empty());
    // A refusal still completes: the hand-over is asked only when the holder would get it.
    queue->sync([&] {
        route.decideDesktop(desktopRequest("codex-desktop:gone"), true, [&](ApprovalDecisionOutcome) { completed = true; },
                            [] { return false; });
    });
    EXPECT_TRUE(completed);
}

TEST_F(CodexDecisionRouteTest, PhoneLookupsFindOnlyThisComputersDecidableRequests) {
    struct Case {
        const char* name;
        PendingApprovalInfo request;
        bool shownByHolder;
        bool published;
        double age;
        bool allow;
        std::optional<ApprovalDecisionOutcome> immediate;  // none: found
    };
    auto foreignIdentity = desktopRequest("codex-desktop:1");
    foreignIdentity.desktopTarget->identity = "codex-desktop:other";
    auto remoteDesktop = desktopRequest("codex-desktop:1");
    remoteDesktop.desktopTarget->hostID = "mac";
    auto acceptOnly = desktopRequest("codex-desktop:1");
    acceptOnly.availableDecisions = {"accept"};
    const std::vector<Case> cases = {
        {"desktop, shown by its holder", desktopRequest("codex-desktop:1"), true, false, 0, true, std::nullopt},
        {"desktop, published only", desktopRequest("codex-desktop:1"), false, true, 0, true, std::nullopt},
        {"desktop, at its maximum age", desktopRequest("codex-desktop:1"), true, false, 120, true, std::nullopt},
        {"desktop, too old", desktopRequest("codex-desktop:1"), true, false, 121, true, ApprovalDecisionOutcome::expired},
        {"desktop, another identity", foreignIdentity, true, false, 0, true, ApprovalDecisionOutcome::unknownRequest},
        {"desktop, another computer", remoteDesktop, true, false, 0, true, ApprovalDecisionOutcome::unknownRequest},
        {"desktop, deny not offered", acceptOnly, true, false, 0, false, ApprovalDecisionOutcome::unknownRequest},
        {"nowhere", desktopRequest("codex-desktop:1"), false, false, 0, true, ApprovalDecisionOutcome::unknownRequest},
        {"app server, local", appServerRequest("codex-app-server:1", "local"), true, false, 0, true, std::nullopt},
        // The holder cannot decide what it no longer shows, even when the list still does.
        {"app server, published only", appServerRequest("codex-app-server:1", "local"), false, true, 0, true,
         ApprovalDecisionOutcome::unknownRequest},
        {"app server, remote", appServerRequest("codex-app-server:1", "studio"), true, true, 0, true,
         ApprovalDecisionOutcome::unknownRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        CodexDecisionRoute route{queue, host};
        if (c.shownByHolder) host.source->approvals[c.request.requestID] = c.request;
        if (c.published) {
            SessionSnapshot s;
            s.agent = AgentKind::codex;
            s.host = "local";
            s.pendingApproval = c.request;
            host.published.push_back(s);
        }
        host.clock.advance(c.age);
        auto lookup = queue->sync([&] { return route.lookupAway(c.request.requestID, c.allow); });
        EXPECT_EQ(lookup.immediate, c.immediate);
        EXPECT_EQ(lookup.request.has_value(), !c.immediate.has_value());
    }
    host.on = false;
    EXPECT_EQ(queue->sync([&] { return route.lookupAway("codex-desktop:1", true); }).immediate, ApprovalDecisionOutcome::disabled);
}

TEST_F(CodexDecisionRouteTest, AppServerRequestsOfADownHostCannotBeDecided) {
    auto local = appServerRequest("codex-app-server:1", "local");
    auto remote = appServerRequest("codex-app-server:2", "down");
    host.source->approvals[local.requestID] = local;
    host.source->approvals[remote.requestID] = remote;
    EXPECT_TRUE(queue->sync([&] { return route.canDecideAppServer(local); }));
    EXPECT_FALSE(queue->sync([&] { return route.canDecideAppServer(remote); }));
    EXPECT_FALSE(queue->sync([&] { return route.canDecideAppServer(desktopRequest("codex-desktop:1")); }));
    host.on = false;
    EXPECT_FALSE(queue->sync([&] { return route.canDecideAppServer(local); }));
}

}  // namespace
}  // namespace vazadar
