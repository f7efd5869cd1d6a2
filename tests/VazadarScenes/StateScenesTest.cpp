#include <gtest/gtest.h>

#include <set>
#include <string>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/StateScenes.hpp"

namespace vazadar {
namespace {

TEST(StateScenesTest, TenOrbCropsInOrder) {
    struct Row {
        const char* name;
        double duration;
        LoopKind loop;
        int64_t poster;
        SessionActivity activity;
    };
    const Row rows[] = {
        {"state-permission", 1.6, LoopKind::exact, 16, SessionActivity::waitingPermission},
        {"state-question", 2.0, LoopKind::exact, 8, SessionActivity::waitingQuestion},
        {"state-error", 3.7, LoopKind::crossfade, 20, SessionActivity::error},
        {"state-tool", 5.2, LoopKind::crossfade, 18, SessionActivity::tool},
        {"state-streaming", 3.0, LoopKind::crossfade, 45, SessionActivity::streaming},
        {"state-thinking", 3.2, LoopKind::crossfade, 24, SessionActivity::thinking},
        {"state-compacting", 2.4, LoopKind::exact, 36, SessionActivity::compacting},
        {"state-done", 8.0, LoopKind::exact, 12, SessionActivity::done},
        {"state-idle", 6.0, LoopKind::crossfade, 45, SessionActivity::idle},
        {"state-offline", 1.0, LoopKind::exact, 0, SessionActivity::offline},
    };
    const auto scenes = stateScenes();
    ASSERT_EQ(scenes.size(), 10u);
    std::set<std::string> names;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Scene& scene = scenes[i];
        SCOPED_TRACE(scene.name);
        EXPECT_TRUE(names.insert(scene.name).second);
        EXPECT_EQ(scene.name, rows[i].name);
        EXPECT_EQ(scene.duration, rows[i].duration);
        EXPECT_EQ(scene.loop, rows[i].loop);
        EXPECT_EQ(scene.poster, rows[i].poster);
        EXPECT_EQ(scene.framing, Framing::orbCrop);
        EXPECT_EQ(scene.canvasPixels(), 288);
        EXPECT_TRUE(scene.textHidden);
        EXPECT_EQ(scene.warmup, 1.0);
        EXPECT_EQ(stateSceneActivity(scene.name), rows[i].activity);

        const auto first = scene.sessions(0);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(scene.sessions(0.7), first);
        EXPECT_EQ(scene.sessions(1000), first);
        const auto& s = first[0];
        EXPECT_EQ(s.id, "s-" + scene.name);
        EXPECT_EQ(s.agent, AgentKind::claudeCode);
        EXPECT_EQ(s.title, "api-server");
        EXPECT_EQ(s.activity, rows[i].activity);
        EXPECT_EQ(s.activitySince, sceneDate(scene.name == "state-streaming" ? -1 : -12));
        EXPECT_EQ(s.toolKind, scene.name == "state-tool" ? std::optional(ToolKind::shell) : std::nullopt);
        const bool hasMessage = scene.name == "state-done" || scene.name == "state-streaming";
        EXPECT_EQ(s.messageID, hasMessage ? std::optional(s.id + "-msg") : std::nullopt);
    }
    EXPECT_EQ(stateSceneActivity("state-unknown"), std::nullopt);
    EXPECT_EQ(scenes[0].sessions(0)[0].statusDetail, std::string("Bash  npm run migrate:up"));
    EXPECT_EQ(scenes[3].sessions(0)[0].toolLabel, std::string("Bash  npm run build"));
    EXPECT_EQ(scenes[7].sessions(0)[0].messageID, std::string("s-state-done-msg"));
    EXPECT_EQ(scenes[4].sessions(0)[0].messageID, std::string("s-state-streaming-msg"));
}

}  // namespace
}  // namespace vazadar
