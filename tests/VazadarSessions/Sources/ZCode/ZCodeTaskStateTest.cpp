#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarSessions/Sources/ZCode/ZCodeTaskState.hpp"

namespace vazadar {
namespace {

const Date t0 = Date(800000000);
const SessionTimings timings{.streamingWindow = 1.5, .startingWindow = 60};
const ZCodeEngineStatus engineUp{true, t0.addingTimeInterval(-100)};

ZCodeRunningTool tool(std::string name, std::optional<std::string> approval = std::nullopt,
                      std::optional<std::string> question = std::nullopt) {
    return ZCodeRunningTool{.callID = "c-" + name, .name = name, .approval = approval, .startedAt = t0.addingTimeInterval(-3),
                            .label = name + " label", .question = question};
}

ZCodeSessionFacts openTurn(std::vector<ZCodeRunningTool> tools = {}) {
    return ZCodeSessionFacts{.turnID = "t1", .turnStartedAt = t0.addingTimeInterval(-10), .tools = std::move(tools)};
}

ZCodeSessionFacts endedTurn(std::string status, std::optional<std::string> error = std::nullopt) {
    return ZCodeSessionFacts{.turnID = "t1", .turnStartedAt = t0.addingTimeInterval(-10), .turnStatus = std::move(status),
                             .turnEndedAt = t0.addingTimeInterval(-5), .errorDetail = std::move(error)};
}

TEST(ZCodeTaskStateTest, ActivityRules) {
    struct Case {
        const char* name;
        ZCodeTaskState state;
        ZCodeEngineStatus engine;
        DerivedActivity expected;
    };
    auto with = [](std::optional<ZCodeSessionFacts> facts) { return ZCodeTaskState{.id = "task", .facts = std::move(facts)}; };
    auto compacting = openTurn({tool("Bash", "requested")});
    compacting.compactingSince = t0;
    auto streaming = openTurn();
    streaming.text = "hi";
    streaming.textEndedAt = t0.addingTimeInterval(-1.5);
    auto staleText = streaming;
    staleText.textEndedAt = t0.addingTimeInterval(-1.6);
    auto beforeEngine = openTurn({tool("Bash", "requested")});
    beforeEngine.turnStartedAt = engineUp.startedAt->addingTimeInterval(-1);
    auto atEngine = openTurn();
    atEngine.turnStartedAt = engineUp.startedAt;
    ZCodeTaskState twoAgents = with(openTurn({tool("Bash"), tool("Read")}));
    twoAgents.subagentCount = 2;
    ZCodeTaskState unread = with(endedTurn("completed"));
    unread.unread = true;
    ZCodeTaskState acknowledged = unread;
    acknowledged.acknowledgedTurn = "t1";
    ZCodeTaskState watched = with(endedTurn("error", "rate_limit"));
    watched.endedWhileWatched = true;
    ZCodeTaskState watchedNoCode = with(endedTurn("error"));
    watchedNoCode.endedWhileWatched = true;
    ZCodeTaskState cancelled = with(endedTurn("cancelled"));
    cancelled.unread = true;

    const Case cases[] = {
        {"fresh, no facts", ZCodeTaskState{.id = "t", .createdAt = t0.addingTimeInterval(-59)}, engineUp,
         {SessionActivity::starting}},
        {"old, no facts", ZCodeTaskState{.id = "t", .createdAt = t0.addingTimeInterval(-60)}, engineUp,
         {SessionActivity::idle}},
        {"no creation, no facts", ZCodeTaskState{.id = "t"}, engineUp, {SessionActivity::idle}},
        {"offline before permission", with(openTurn({tool("Bash", "requested")})), ZCodeEngineStatus::notRunning(),
         {SessionActivity::offline, std::nullopt, "ZCode not running"}},
        {"turn before engine", with(beforeEngine), engineUp, {SessionActivity::idle, std::nullopt, "interrupted"}},
        {"turn at engine start", with(atEngine), engineUp, {SessionActivity::thinking}},
        {"compacting before permission", with(compacting), engineUp, {SessionActivity::compacting}},
        {"question after plain tool", with(openTurn({tool("Bash"), tool("AskUserQuestion", std::nullopt, "Pick?")})),
         engineUp, {SessionActivity::waitingQuestion, "AskUserQuestion label", "Pick?"}},
        {"permission before question", with(openTurn({tool("AskUserQuestion"), tool("Bash", "requested")})), engineUp,
         {SessionActivity::waitingPermission, "Bash label", "Bash label"}},
        {"plan without question", with(openTurn({tool("ExitPlanMode")})), engineUp,
         {SessionActivity::waitingQuestion, "ExitPlanMode label", "question"}},
        {"tools with agents", twoAgents, engineUp, {SessionActivity::tool, "Bash label", "2 agents", ToolKind::shell}},
        {"tools without agents", with(openTurn({tool("Read")})), engineUp,
         {SessionActivity::tool, "Read label", std::nullopt, ToolKind::read}},
        {"streaming at the window", with(streaming), engineUp, {SessionActivity::streaming}},
        {"thinking past the window", with(staleText), engineUp, {SessionActivity::thinking}},
        {"completed unread", unread, engineUp, {SessionActivity::done}},
        {"completed acknowledged", acknowledged, engineUp, {SessionActivity::idle}},
        {"completed never unread", with(endedTurn("completed")), engineUp, {SessionActivity::idle}},
        {"error unseen", watched, engineUp, {SessionActivity::error, std::nullopt, "rate_limit"}},
        {"error unseen without code", watchedNoCode, engineUp, {SessionActivity::error, std::nullopt, "error"}},
        {"error seen", with(endedTurn("error", "x")), engineUp, {SessionActivity::idle}},
        {"cancelled", cancelled, engineUp, {SessionActivity::idle, std::nullopt, "interrupted"}},
        {"other status", with(endedTurn("paused")), engineUp, {SessionActivity::idle}},
        {"no turn", with(ZCodeSessionFacts{}), engineUp, {SessionActivity::idle}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.state.activity(t0, c.engine, timings), c.expected) << c.name;
}

TEST(ZCodeTaskStateTest, TitlesFoldersAndModels) {
    ZCodeTaskState titled{.id = "abcdef123456", .indexTitle = "  Fix the build\nand more"};
    EXPECT_EQ(titled.displayTitle(), "Fix the build");
    ZCodeTaskState sessionTitled{.id = "x", .indexTitle = "", .facts = ZCodeSessionFacts{.title = "From session"}};
    EXPECT_EQ(sessionTitled.displayTitle(), "From session");
    ZCodeTaskState folder{.id = "x", .facts = ZCodeSessionFacts{.directory = "/home/u/proj/"}};
    EXPECT_EQ(folder.workspaceDirectory(), "/home/u/proj/");
    EXPECT_EQ(folder.displayTitle(), "proj");
    ZCodeTaskState rootFolder{.id = "x1234567", .workspacePath = "/"};
    EXPECT_EQ(rootFolder.displayTitle(), "ZCode 234567");
    EXPECT_EQ((ZCodeTaskState{.id = "abc"}).displayTitle(), "ZCode abc");

    struct ModelCase {
        std::optional<std::string> index;
        std::optional<std::string> facts;
        std::optional<std::string> expected;
    };
    const ModelCase models[] = {
        {"zai/glm-4.6$thinking", std::nullopt, "glm-4.6"},
        {"glm-4.5", std::nullopt, "glm-4.5"},
        {"provider//", std::nullopt, "provider"},
        {"$only", std::nullopt, "only"},
        {"p/m", "from-facts", "from-facts"},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& m : models) {
        ZCodeTaskState state{.id = "x", .indexModel = m.index};
        if (m.facts) state.facts = ZCodeSessionFacts{.model = m.facts};
        EXPECT_EQ(state.modelName(), m.expected) << m.index.value_or("-");
    }
}

TEST(ZCodeTaskStateTest, LastActivityIsTheLatestKnownDate) {
    ZCodeTaskState bare{.id = "x", .firstSeenAt = t0};
    EXPECT_EQ(bare.lastActivityAt(), t0);
    ZCodeTaskState state{.id = "x", .firstSeenAt = t0, .createdAt = t0.addingTimeInterval(-50),
                         .facts = openTurn({tool("Bash")})};
    state.facts->tools[0].startedAt = t0.addingTimeInterval(7);
    EXPECT_EQ(state.lastActivityAt(), t0.addingTimeInterval(7));
}

TEST(ZCodeTaskStateTest, ChildSnapshots) {
    ZCodeChildFacts ended{.id = "c1", .title = "Explore\nthe code", .turnID = "ct", .turnStatus = "completed",
                          .turnEndedAt = t0.addingTimeInterval(-29), .agent = "explore"};
    auto snapshot = zcodeSubagentSnapshot(ended, "zcode/task", t0, engineUp, timings);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->activity, SessionActivity::done);
    EXPECT_EQ(snapshot->doneAt, ended.turnEndedAt);
    EXPECT_EQ(snapshot->name, "Explore");
    EXPECT_EQ(snapshot->agentType, "explore");
    EXPECT_EQ(snapshot->parentUID, "zcode/task");
    ended.turnEndedAt = t0.addingTimeInterval(-30);
    EXPECT_FALSE(zcodeSubagentSnapshot(ended, "p", t0, engineUp, timings));

    ZCodeChildFacts running{.id = "c2", .turnID = "ct", .turnStartedAt = t0.addingTimeInterval(-5)};
    snapshot = zcodeSubagentSnapshot(running, "p", t0, engineUp, timings);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->name, "agent");
    EXPECT_EQ(snapshot->activity, SessionActivity::thinking);
    EXPECT_EQ(snapshot->activitySince, *running.turnStartedAt);
    EXPECT_FALSE(zcodeSubagentSnapshot(running, "p", t0, ZCodeEngineStatus::notRunning(), timings));
    running.turnStartedAt = engineUp.startedAt->addingTimeInterval(-1);
    EXPECT_FALSE(zcodeSubagentSnapshot(running, "p", t0, engineUp, timings));

    running.turnStartedAt = t0;
    running.tools = {tool("Bash", "requested")};
    snapshot = zcodeSubagentSnapshot(running, "p", t0, engineUp, timings);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->activity, SessionActivity::waitingPermission);
    EXPECT_EQ(snapshot->statusDetail, "Bash label");
    EXPECT_FALSE(snapshot->toolLabel);

    ZCodeTaskState parent{.id = "x", .facts = ZCodeSessionFacts{.children = {ended, running}}};
    auto list = parent.subagents("p", t0, engineUp, timings);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "c2");
}

}  // namespace
}  // namespace vazadar
