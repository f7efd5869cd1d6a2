#include <gtest/gtest.h>

#include "VazadarSessions/Tracker/RemoteCodexSessionFilters.hpp"

namespace vazadar {
namespace {

SessionKey key(const AgentKind& agent, const std::string& host, const std::string& id) { return SessionKey{agent, host, id}; }

RemoteCodexSession session(const std::string& id, bool turnOpen = false) {
    RemoteCodexSession s(id, Date(0));
    s.thread.turnOpen = turnOpen;
    return s;
}

TEST(RemoteCodexSessionFilters, SelectTheAliasesCodexSessionsAndTheWorkingOnes) {
    RemoteCodexSessions all{
        {key(AgentKind::codex, "devbox", "a"), session("a", true)},
        {key(AgentKind::codex, "devbox", "b"), session("b")},
        {key(AgentKind::zcode, "devbox", "z"), session("z", true)},
        {key(AgentKind::codex, "other", "c"), session("c", true)},
    };
    auto mine = remoteCodexSessions(all, "devbox");
    EXPECT_EQ(mine.size(), 2u);
    EXPECT_TRUE(mine.contains(key(AgentKind::codex, "devbox", "b")));
    auto working = workingRemoteCodexSessions(mine);
    ASSERT_EQ(working.size(), 1u);
    EXPECT_EQ(working.begin()->first.id, "a");
    EXPECT_TRUE(remoteCodexSessions(all, "nohost").empty());
    auto tool = session("t");
    tool.thread.hookPermission = PendingDecision{};
    EXPECT_EQ(workingRemoteCodexSessions({{key(AgentKind::codex, "x", "t"), tool}}).size(), 1u);
}

TEST(RemoteCodexSessionFilters, RemovingAnAgentKeepsEveryOtherKey) {
    std::map<SessionKey, int64_t> slots{{key(AgentKind::codex, "local", "a"), 1},
                                        {key(AgentKind::zcode, "h", "z"), 2},
                                        {key(AgentKind::claudeCode, "local", "c"), 3}};
    auto kept = removingAgent(AgentKind::zcode, slots);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_FALSE(kept.contains(key(AgentKind::zcode, "h", "z")));
    EXPECT_EQ(removingAgent(AgentKind::kimiCode, slots), slots);
}

}  // namespace
}  // namespace vazadar
