// Which Codex threads the desktop bus follows, and the host ids they go by.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexDesktopThreadTargets.hpp"

namespace vazadar {
namespace {

const Date now = Date::fromUnix(1750000000);

CodexThreadState desktopThread(const std::string& id, double ageSeconds, const std::string& originator = "Codex Desktop",
                               CodexThreadKind kind = CodexThreadKind{CodexThreadKind::User{"vscode"}}) {
    CodexThreadState t;
    t.id = id;
    t.meta = CodexThreadMeta{id, std::nullopt, originator, kind, std::nullopt};
    t.lastRecordAt = now.addingTimeInterval(-ageSeconds);
    return t;
}

std::vector<std::string> ids(const std::vector<CodexDesktopBusSource::ThreadTarget>& targets) {
    std::vector<std::string> out;
    for (const auto& t : targets) out.push_back(t.id + "@" + t.hostID);
    return out;
}

TEST(CodexDesktopThreadTargets, HostIDsKeepOnlyTheUnreservedCharacters) {
    struct Case {
        std::string alias, hostID;
    };
    const std::vector<Case> cases = {
        {"dev-box_1.lan", "remote-ssh-discovered:dev-box_1.lan"},
        {"my box", "remote-ssh-discovered:my%20box"},
        {"a!~*'()b", "remote-ssh-discovered:a!~*'()b"},
        {"u@h:22/x", "remote-ssh-discovered:u%40h%3A22%2Fx"},
        {"\xc3\xa9t\xc3\xa9", "remote-ssh-discovered:%C3%A9t%C3%A9"},
        {"", "remote-ssh-discovered:"},
    };
    for (const auto& c : cases) EXPECT_EQ(remoteDesktopHostID(c.alias), c.hostID) << c.alias;
    EXPECT_EQ(desktopHostID("local"), "local");
}

TEST(CodexDesktopThreadTargets, OnlyDesktopUserThreadsThatArePendingWorkingOrRecent) {
    CodexThreadState working = desktopThread("working", 99999);
    working.turnOpen = true;
    CodexThreadState fromDatabase = desktopThread("db", 10);
    fromDatabase.meta.reset();
    fromDatabase.dbKind = CodexThreadKind{CodexThreadKind::User{"vscode"}};
    fromDatabase.dbOriginator = "Codex Desktop";
    CodexThreadState noDates = desktopThread("undated", 0);
    noDates.lastRecordAt.reset();
    struct Case {
        const char* name;
        CodexThreadState thread;
        bool pending;
        bool selected;
    };
    const std::vector<Case> cases = {
        {"recent", desktopThread("a", 60), false, true},
        {"exactly the window old", desktopThread("a", 7200), false, true},
        {"older than the window", desktopThread("a", 7201), false, false},
        {"old but pending", desktopThread("a", 99999), true, true},
        {"old but working", working, false, true},
        {"command line", desktopThread("a", 60, "codex-tui"), false, false},
        {"subagent", desktopThread("a", 60, "Codex Desktop", CodexThreadKind{CodexThreadKind::Subagent{"p"}}), false, false},
        {"kind and originator from the database", fromDatabase, false, true},
        {"no dates", noDates, false, false},
        {"in the future", desktopThread("a", -60), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> pending;
        if (c.pending) pending.insert(c.thread.id);
        EXPECT_EQ(desktopThreadTargets({c.thread}, {}, pending, now, 7200).size(), c.selected ? 1u : 0u);
    }
}

TEST(CodexDesktopThreadTargets, PendingFirstThenNewestCappedAndNoIDTwice) {
    std::vector<CodexThreadState> local;
    for (int i = 0; i < 70; ++i) local.push_back(desktopThread(fmt::format("t{:02}", i), i));
    std::set<std::string> pending{"t69", "t50", "t10"};
    auto targets = desktopThreadTargets(local, {{"box", desktopThread("t00", 1)}}, pending, now, 7200);
    ASSERT_EQ(targets.size(), 64u);
    EXPECT_EQ(targets[0].id, "t10");
    EXPECT_EQ(targets[1].id, "t50");
    EXPECT_EQ(targets[2].id, "t69");
    EXPECT_EQ(targets[3].id, "t01");  // t00 runs on two hosts: neither is followed
    EXPECT_EQ(targets.back().id, "t63");
    EXPECT_EQ(targets[0].activityAt, now.addingTimeInterval(-10));

    auto remoteOnly = desktopThreadTargets({}, {{"my box", desktopThread("r", 1)}}, {}, now, 7200);
    EXPECT_EQ(ids(remoteOnly), std::vector<std::string>{"r@remote-ssh-discovered:my%20box"});
}

TEST(CodexDesktopThreadTargets, StatesMatchOnlyTheirTargetsHost) {
    std::map<std::string, CodexDesktopBusSource::ThreadState> states{
        {"a", {"local", {}, std::nullopt}}, {"b", {"remote-ssh-discovered:x", {}, std::nullopt}}, {"c", {"local", {}, std::nullopt}}};
    auto kept = statesMatchingTargets(states, {{"a", "local"}, {"b", "local"}});
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.contains("a"));
    EXPECT_TRUE(statesMatchingTargets(states, {}).empty());
}

}  // namespace
}  // namespace vazadar
