// The derived values of one agent pane: status line, orb, install badge, hint and the sessions
// that receive no hooks.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

using S = IntegrationStatus;
using A = SessionActivity;

AgentPaneModel builtIn(const AgentKind& kind, std::optional<IntegrationStatus> status, std::vector<A> activities = {},
                       bool enabled = true) {
    AgentPaneModel pane;
    pane.descriptor = AgentDescriptor::lookup(kind);
    pane.enabled = enabled;
    pane.status = std::move(status);
    for (size_t slot = 0; slot < activities.size(); ++slot)
        pane.sessions.push_back(session("s" + std::to_string(slot), static_cast<int64_t>(slot), activities[slot]));
    return pane;
}

AgentPaneModel outside(ExternalAdapterAccess access, bool registered, std::vector<A> activities = {}) {
    AgentPaneModel pane = builtIn(AgentKind("dev.example.bot"), std::nullopt, std::move(activities));
    pane.descriptor.origin = AgentOrigin::external;
    pane.externalAccess = access;
    pane.enabled = access == ExternalAdapterAccess::allowed;
    pane.externalRegistered = registered;
    return pane;
}

const std::string live1 = "Live \u00B7 1 session";

}  // namespace

TEST(AgentPaneModel, StatusSummaryOrbAndBadgeFollowTheFirstMatchingRule) {
    struct Case {
        const char* name;
        AgentPaneModel pane;
        std::string summary;
        A orb;
        bool attention;
    };
    const auto claude = AgentKind::claudeCode, codex = AgentKind::codex, zcode = AgentKind::zcode;
    const std::vector<Case> cases = {
        {"outside awaiting", outside(ExternalAdapterAccess::awaitingUser, true), "Wants access", A::waitingPermission, true},
        {"outside live", outside(ExternalAdapterAccess::allowed, true, {A::thinking}), live1, A::thinking, true},
        {"outside disconnected", outside(ExternalAdapterAccess::allowed, false, {A::thinking}), "Disconnected", A::offline, true},
        {"outside waiting", outside(ExternalAdapterAccess::allowed, true, {A::waitingQuestion}), "Waiting for you", A::thinking, true},
        {"outside idle", outside(ExternalAdapterAccess::allowed, true), "Connected", A::idle, true},
        {"outside denied", outside(ExternalAdapterAccess::denied, true), "Off", A::offline, true},
        {"off wins over waiting", builtIn(claude, S::installed("1"), {A::waitingPermission}, false), "Off", A::offline, false},
        {"waiting wins over error", builtIn(claude, S::error("bad"), {A::waitingPermission}), "Waiting for you", A::error, true},
        {"claude checking", builtIn(claude, std::nullopt), "Checking", A::idle, true},
        {"codex no status", builtIn(codex, std::nullopt), "Zero-install", A::idle, false},
        {"codex no status live", builtIn(codex, std::nullopt, {A::tool, A::empty}), live1, A::thinking, false},
        {"zcode live", builtIn(zcode, std::nullopt, {A::idle, A::offline}), live1, A::thinking, true},
        {"zcode idle", builtIn(zcode, std::nullopt, {A::offline}), "Zero-install", A::idle, true},
        {"claude cli missing", builtIn(claude, S::cliNotFound()), "Not found", A::offline, true},
        {"claude cli missing live", builtIn(claude, S::cliNotFound(), {A::idle}), live1, A::thinking, true},
        {"codex cli missing", builtIn(codex, S::cliNotFound()), "Zero-install", A::idle, false},
        {"claude review", builtIn(claude, S::needsReview("look")), "Needs review", A::waitingPermission, false},
        {"codex review", builtIn(codex, S::needsReview("look")), "Needs review", A::idle, false},
        {"claude outdated", builtIn(claude, S::outdated("old")), "Needs update", A::waitingPermission, true},
        {"claude installed", builtIn(claude, S::installed("2")), "Installed", A::idle, false},
        {"claude restart live", builtIn(claude, S::needsRestartOfSessions(), {A::idle, A::idle}), "Live \u00B7 2 sessions",
         A::thinking, false},
        {"claude not installed", builtIn(claude, S::notInstalled()), "Zero-install", A::idle, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.pane.statusSummary(), c.summary) << c.name;
        EXPECT_EQ(c.pane.orbActivity(), c.orb) << c.name;
        EXPECT_EQ(c.pane.installNeedsAttention(), c.attention) << c.name;
    }
}

TEST(AgentPaneModel, InstallHintsUseNoBreakSpacesWhereTheLineMustNotWrap) {
    const std::string nb = "\u00A0", dot = "\u00B7";
    struct Case {
        AgentKind kind;
        std::optional<IntegrationStatus> status;
        std::string hint;
    };
    const std::vector<Case> cases = {
        {AgentKind::claudeCode, S::installed("1.4"), "18" + nb + "hooks" + nb + dot + nb + "plugin" + nb + "1.4"},
        {AgentKind::codex, S::installed("3"), "12" + nb + "hooks" + nb + dot + nb + "hook" + nb + "set" + nb + "3"},
        {AgentKind::antigravity, S::installed("3"), "4" + nb + "hooks" + nb + dot + nb + "hook" + nb + "set" + nb + "3"},
        {AgentKind::codex, S::outdated("hooks from an older version"), "hooks from an older version"},
        {AgentKind::claudeCode, std::nullopt, ""},
        {AgentKind::claudeCode, S::needsRestartOfSessions(), "open sessions load it after a restart"},
        {AgentKind::claudeCode, S::cliNotFound(), "install Claude Code, then come back"},
        {AgentKind::kimiCode, S::cliNotFound(), "install the Kimi Code app, then come back"},
        {AgentKind::antigravity, S::notInstalled(), "Add model metadata\nand lifecycle signals"},
        {AgentKind::codex, S::notInstalled(), "Add a compacting state\nand slightly earlier updates"},
        {AgentKind::claudeCode, S::notInstalled(), "adds 18 hooks for live text\nRemove" + nb + "undoes" + nb + "it"},
    };
    for (const auto& c : cases) EXPECT_EQ(builtIn(c.kind, c.status).installHint(), c.hint) << c.kind.rawValue;
    EXPECT_EQ(builtIn(AgentKind::claudeCode, S::installed("1")).installHint().find(' '), std::string::npos);
}

TEST(AgentPaneModel, UnhookedLocalSessionsSplitByTheProcessesThatPredateTheHooks) {
    auto pane = builtIn(AgentKind::claudeCode, S::installed("1"));
    auto make = [](std::string id, std::optional<int32_t> pid, bool hooks, std::string host = "local") {
        auto s = session(std::move(id), 0, A::idle, std::move(host));
        s.pid = pid;
        s.receivesHooks = hooks;
        return s;
    };
    pane.sessions = {make("old", 100, false), make("new", 200, false), make("nopid", std::nullopt, false),
                     make("hooked", 300, true), make("remote", 400, false, "box")};
    auto ids = [](const std::vector<SessionSnapshot>& list) {
        std::vector<std::string> out;
        for (const auto& s : list) out.push_back(s.id);
        return out;
    };
    auto [before, since] = pane.unhookedLocalSessions();
    EXPECT_EQ(ids(before), (std::vector<std::string>{"old", "new", "nopid"}));
    EXPECT_TRUE(since.empty());

    pane.sessionsPredatingHooks = std::set<int32_t>{100};
    std::tie(before, since) = pane.unhookedLocalSessions();
    EXPECT_EQ(ids(before), (std::vector<std::string>{"old", "nopid"}));
    EXPECT_EQ(ids(since), (std::vector<std::string>{"new"}));
}
