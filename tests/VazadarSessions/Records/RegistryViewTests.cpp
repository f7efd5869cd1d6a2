#include <gtest/gtest.h>

#include "VazadarSessions/Records/RegistryRow.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {
namespace {

const Date t0{800000000};

SessionRecord record(bool hooks) {
    SessionRecord r(SessionKey{"claude-code", "local", "s"}, t0);
    r.receivesHooks = hooks;
    return r;
}

RegistryRow row(std::optional<std::string> status, std::optional<Date> at = std::nullopt) {
    RegistryRow r;
    r.sessionID = "s";
    r.status = std::move(status);
    r.statusUpdatedAt = at;
    return r;
}

TEST(RegistryViewTest, IdentityAndApplyStatusFalse) {
    SessionRecord r = record(true);
    r.cwd = "/known";
    RegistryRow x = row("busy", t0);
    x.name = "Name";
    x.cwd = "/other";
    x.pid = 77;
    x.entrypoint = "cli";
    x.hostSessionID = "h";
    x.startedAt = t0;
    x.kind = "background";
    x.state = "running";
    r.applyRegistry(x, false, t0.addingTimeInterval(10));
    EXPECT_EQ(r.registryName, "Name");
    EXPECT_EQ(r.cwd, "/known");
    EXPECT_EQ(r.pid, 77);
    EXPECT_EQ(r.entrypoint, "cli");
    EXPECT_EQ(r.hostSessionID, "h");
    EXPECT_EQ(r.startedAt, t0);
    EXPECT_TRUE(r.isBackground);
    EXPECT_EQ(r.backgroundState, "running");
    EXPECT_FALSE(r.registryStatus);
    EXPECT_FALSE(r.registryStatusAt);
    EXPECT_EQ(r.lastEventAt, t0);

    RegistryRow interactive = row(std::nullopt);
    r.applyRegistry(interactive, false, t0);
    EXPECT_FALSE(r.isBackground);
    EXPECT_FALSE(r.backgroundState);
    EXPECT_EQ(r.registryName, "Name");  // an absent name leaves it
}

TEST(RegistryViewTest, FirstSighting) {
    SessionRecord r = record(true);
    Date now = t0.addingTimeInterval(10);
    r.applyRegistry(row("busy"), true, now);
    EXPECT_EQ(r.registryStatus, "busy");
    EXPECT_EQ(r.registryStatusAt, now);
    EXPECT_FALSE(r.turnActivityAt);
    EXPECT_FALSE(r.everPrompted);
}

TEST(RegistryViewTest, HooklessBusyToIdle) {
    SessionRecord r = record(false);
    Date now = t0.addingTimeInterval(100);
    r.applyRegistry(row("busy", t0.addingTimeInterval(50)), true, now);
    r.applyRegistry(row("busy", t0.addingTimeInterval(60)), true, now);
    EXPECT_FALSE(r.everPrompted);  // status unchanged: no transition
    r.registryStatus = "idle";
    r.applyRegistry(row("busy", t0.addingTimeInterval(70)), true, now);
    EXPECT_TRUE(r.everPrompted);
    EXPECT_EQ(r.turnActivityAt, t0.addingTimeInterval(70));

    Date statusTime = now.addingTimeInterval(-5);
    r.applyRegistry(row("idle", statusTime), true, now);
    EXPECT_EQ(r.doneAt, now);
    EXPECT_EQ(r.registryStatusAt, statusTime);
    // The same row again: time same on a hookless record sets the times to the status time.
    Date later = now.addingTimeInterval(30);
    r.applyRegistry(row("idle", statusTime), true, later);
    EXPECT_EQ(r.lastEventAt, statusTime);
    EXPECT_EQ(r.activitySince, statusTime);
    EXPECT_EQ(r.registryAnchor, statusTime);
    // A newer time moves both while they still equal the anchor.
    r.applyRegistry(row("idle", statusTime.addingTimeInterval(3)), true, later);
    EXPECT_EQ(r.lastEventAt, statusTime.addingTimeInterval(3));
    EXPECT_EQ(r.activitySince, statusTime.addingTimeInterval(3));
}

TEST(RegistryViewTest, HookFedTurnClosing) {
    Date now = t0.addingTimeInterval(100);
    {
        SessionRecord r = record(true);
        r.turnOpen = true;
        r.openTools = {OpenTool{"1", "Bash", "ls"}};
        r.lastHookAt = t0;
        r.applyRegistry(row("busy", t0), true, now);
        r.applyRegistry(row("idle", t0.addingTimeInterval(1)), true, now);
        EXPECT_FALSE(r.turnOpen);
        EXPECT_TRUE(r.openTools.empty());
    }
    for (auto [gap, closes] : std::vector<std::pair<double, bool>>{{3, true}, {2, false}}) {
        SessionRecord r = record(true);
        r.lastHookAt = t0;
        r.applyRegistry(row("idle", t0.addingTimeInterval(-10)), true, now);
        r.turnOpen = true;
        r.compactingSince = t0;
        r.applyRegistry(row("idle", t0.addingTimeInterval(gap)), true, now);
        EXPECT_EQ(r.turnOpen, !closes) << gap;
        EXPECT_EQ(r.compactingSince.has_value(), !closes) << gap;
        // The first sighting moved lastEventAt to now; an earlier anchor never moves it back.
        EXPECT_EQ(r.lastEventAt, now) << gap;
    }
}

TEST(RegistryViewTest, LeavingWaitingRemovesDecisionsRaisedBeforeIt) {
    SessionRecord r = record(true);
    Date T = t0.addingTimeInterval(20);
    r.applyRegistry(row("waiting", t0), true, T);
    r.permission = PendingDecision{"p", T};
    r.question = PendingDecision{"q", T.addingTimeInterval(1)};
    r.applyRegistry(row("busy", T), true, T.addingTimeInterval(5));
    EXPECT_FALSE(r.permission);
    EXPECT_TRUE(r.question);
    EXPECT_EQ(r.turnActivityAt, T);
}

TEST(RegistryViewTest, BackgroundStateChangeMovesLastEvent) {
    Date now = t0.addingTimeInterval(50);
    for (std::string kind : {"background", "interactive"}) {
        SessionRecord r = record(true);
        RegistryRow a = row("busy", t0.addingTimeInterval(1));
        a.kind = kind;
        a.state = "running";
        r.applyRegistry(a, true, t0.addingTimeInterval(1));
        RegistryRow b = row("busy", t0.addingTimeInterval(2));
        b.kind = kind;
        b.state = "paused";
        r.applyRegistry(b, true, now);
        if (kind == "background") EXPECT_EQ(r.lastEventAt, now);
        else EXPECT_EQ(r.lastEventAt, t0.addingTimeInterval(2));  // only the anchor moves it
    }
}

TEST(RegistryViewTest, FutureStatusTimeIsMovedBackForTimes) {
    SessionRecord r = record(true);
    Date now = t0.addingTimeInterval(10);
    r.applyRegistry(row("busy", t0), true, now);
    r.applyRegistry(row("busy", now.addingTimeInterval(100)), true, now);
    EXPECT_EQ(r.lastEventAt, now);
    EXPECT_EQ(r.registryStatusAt, now.addingTimeInterval(100));
}

TEST(RegistryViewTest, CompactionSettlesOnIdle) {
    SessionRecord r = record(false);
    r.compactingSince = t0;
    Date now = t0.addingTimeInterval(20);
    r.applyRegistry(row("idle", t0.addingTimeInterval(2)), true, now);
    EXPECT_TRUE(r.compactingSince);
    r.applyRegistry(row("idle", t0.addingTimeInterval(2.5)), true, now);
    EXPECT_FALSE(r.compactingSince);
}

}  // namespace
}  // namespace vazadar
