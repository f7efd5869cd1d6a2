#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/GridScenes.hpp"

namespace vazadar {
namespace {

TEST(GridScenesTest, ToolKindsCoverEveryKindOfTool) {
    const Scene scene = toolKindsScene();
    EXPECT_EQ(scene.name, "tool-kinds");
    EXPECT_EQ(scene.duration, 12.0);
    EXPECT_EQ(scene.poster, 45);
    const std::vector<ToolKind> kinds = {ToolKind::read, ToolKind::edit,     ToolKind::shell, ToolKind::read,
                                         ToolKind::web,  ToolKind::delegate, ToolKind::edit,  ToolKind::other};
    for (double t : {0.0, 5.0, 11.9}) {
        const auto sessions = scene.sessions(t);
        ASSERT_EQ(sessions.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            const auto& s = sessions[i];
            EXPECT_EQ(s.id, "kind-" + std::to_string(i));
            EXPECT_EQ(s.agent, AgentKind::claudeCode);
            EXPECT_EQ(s.activity, SessionActivity::tool);
            EXPECT_EQ(s.activitySince, sceneDate(-20));
            EXPECT_EQ(s.toolKind, kinds[i]) << s.id;
            EXPECT_EQ(s.messageText, std::nullopt);
            EXPECT_EQ(s.statusDetail, std::nullopt);
            EXPECT_EQ(s.messageID, std::nullopt);
        }
        EXPECT_EQ(sessions[5].title, "vazadar-app");
        EXPECT_EQ(sessions[4].toolLabel, std::string("WebFetch\x20\x20" "docs"));
    }
    // A session without a label has no tool kind.
    EXPECT_EQ(toolKindsSession(3, "x", std::nullopt).toolKind, std::nullopt);
    EXPECT_EQ(toolKindsSession(3, "x", std::nullopt).slot, 3);
    // A label without a space is classified whole; the classifier is case-sensitive.
    EXPECT_EQ(toolKindsSession(0, "x", "Bash").toolKind, ToolKind::shell);
    EXPECT_EQ(toolKindsSession(0, "x", "edit  file").toolKind, ToolKind::other);
}

TEST(GridScenesTest, GridOrderSwitchesAtTwoAndThree) {
    const Scene scene = gridOrderV2Scene();
    EXPECT_EQ(scene.name, "grid-order-v2");
    EXPECT_EQ(scene.duration, 10.0);
    EXPECT_EQ(scene.poster, 90);
    EXPECT_EQ(scene.mode(2.5), PadMode::grid());

    const auto early = scene.sessions(1.99);
    ASSERT_EQ(early.size(), 6u);
    EXPECT_EQ(early[3].activity, SessionActivity::idle);
    EXPECT_EQ(early[3].activitySince, sceneDate(-30));
    EXPECT_EQ(early[3].statusDetail, std::nullopt);

    const auto asking = scene.sessions(2.0);
    EXPECT_EQ(asking[3].activity, SessionActivity::waitingQuestion);
    EXPECT_EQ(asking[3].activitySince, sceneDate(2));
    EXPECT_EQ(asking[3].statusDetail, std::string("Which database?"));
    EXPECT_EQ(asking[3].pendingQuestion, std::nullopt);

    const auto working = scene.sessions(2.99);
    EXPECT_EQ(working[1].activity, SessionActivity::tool);
    EXPECT_EQ(working[1].activitySince, sceneDate(-10));
    EXPECT_EQ(working[1].toolLabel, std::string("Edit  src/routes.ts"));
    EXPECT_EQ(working[1].toolKind, ToolKind::edit);
    EXPECT_EQ(working[1].messageText, std::nullopt);
    EXPECT_EQ(working[3].activity, SessionActivity::waitingQuestion);

    const auto finished = scene.sessions(3.0);
    EXPECT_EQ(finished[1].activity, SessionActivity::done);
    EXPECT_EQ(finished[1].activitySince, sceneDate(3));
    EXPECT_EQ(finished[1].messageText, std::string("Route tests passed"));
    EXPECT_EQ(finished[1].messageID, std::string("g1-msg"));
    EXPECT_EQ(finished[1].toolLabel, std::nullopt);
    EXPECT_EQ(finished[1].toolKind, std::nullopt);

    for (double t : {0.0, 2.0, 3.0, 9.9}) {
        const auto sessions = scene.sessions(t);
        EXPECT_EQ(sessions[2].messageID, std::string("g2-msg"));
        for (size_t i : {0u, 4u, 5u}) EXPECT_EQ(sessions[i].messageID, std::nullopt);
        EXPECT_EQ(sessions[0].statusDetail, std::string("Bash  npm test"));
        EXPECT_EQ(sessions[5].activity, SessionActivity::thinking);
    }
}

}  // namespace
}  // namespace vazadar
