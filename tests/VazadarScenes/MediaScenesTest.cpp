#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/HeroScenes.hpp"
#include "VazadarScenes/Scripts/MediaScenes.hpp"

namespace vazadar {
namespace {

TEST(MediaScenesTest, StateColourKeysBeganBeforeTheCycle) {
    const Scene scene = Media::stateColourKeysScene();
    EXPECT_EQ(scene.name, "state-colour-keys");
    EXPECT_EQ(scene.duration, 12.0);
    EXPECT_EQ(scene.loop, LoopKind::crossfade);
    EXPECT_EQ(scene.poster, 165);
    EXPECT_TRUE(scene.holdsScriptedPositions);
    EXPECT_EQ(scene.colourKeysBy, ColourKeysBy::state);

    const auto start = scene.sessions(0);
    ASSERT_EQ(start.size(), 8u);
    EXPECT_EQ(start[0].id, "sc0");
    EXPECT_EQ(start[7].id, "sc7");
    EXPECT_EQ(start[0].activity, SessionActivity::tool);
    EXPECT_EQ(start[0].activitySince, sceneDate(-5));
    EXPECT_EQ(start[0].toolLabel, std::string("Edit  src/routes.ts"));
    EXPECT_EQ(start[0].toolKind, ToolKind::edit);
    EXPECT_EQ(start[1].activity, SessionActivity::done);
    EXPECT_EQ(start[1].activitySince, sceneDate(-2.5));
    EXPECT_EQ(start[1].messageText, std::string("Tests passed"));
    EXPECT_EQ(start[1].messageID, std::string("sc1-msg"));
    EXPECT_EQ(start[5].activity, SessionActivity::idle);
    EXPECT_EQ(start[5].activitySince, sceneDate(-40));
    EXPECT_EQ(start[7].activity, SessionActivity::done);
    EXPECT_EQ(start[7].activitySince, sceneDate(-30));
    EXPECT_EQ(start[7].messageText, std::string("Deployed"));

    EXPECT_EQ(scene.sessions(2.99)[0].activity, SessionActivity::tool);
    EXPECT_EQ(scene.sessions(2.99)[0].activitySince, sceneDate(-5));
    const auto asking = scene.sessions(3.0)[0];
    EXPECT_EQ(asking.activity, SessionActivity::waitingPermission);
    EXPECT_EQ(asking.activitySince, sceneDate(3));
    EXPECT_EQ(asking.statusDetail, std::string("Bash  npm test"));
    EXPECT_EQ(asking.toolLabel, std::nullopt);

    const auto wrapped = scene.sessions(12.5)[0];
    EXPECT_EQ(wrapped.activity, SessionActivity::tool);
    EXPECT_EQ(wrapped.activitySince, sceneDate(7));
    // The rows that never change keep one start per cycle.
    EXPECT_EQ(scene.sessions(30)[6].activitySince, sceneDate(24 - 40));
    EXPECT_EQ(stateColourKeyRows().size(), 8u);
}

TEST(MediaScenesTest, CopiesReplaceOnlyTheirFields) {
    Scene base = keyNineHubScene();
    base.labelTime = [](double t) { return t * 2; };
    base.ordersSessionsInScene = true;
    base.agentThemes = {{AgentKind::codex, KeypadTheme::dew}};
    const Scene copy = mediaCopy(base, "copy-name", KeypadTheme::puff);
    EXPECT_EQ(copy.name, "copy-name");
    EXPECT_EQ(copy.theme, KeypadTheme::puff);
    EXPECT_FALSE(copy.ordersSessionsInScene);
    EXPECT_FALSE(copy.labelTime.has_value());
    EXPECT_EQ(copy.pressGate, std::nullopt);
    EXPECT_EQ(copy.poster, base.poster);
    EXPECT_EQ(copy.agentThemes, base.agentThemes);
    EXPECT_EQ(copy.duration, base.duration);
    EXPECT_EQ(copy.answerAgents, base.answerAgents);
    for (double t : {0.0, 3.0, 4.3, 5.0}) {
        EXPECT_EQ(copy.sessions(t), base.sessions(t));
        EXPECT_EQ(copy.mode(t), base.mode(t));
        EXPECT_EQ(copy.approval(t), base.approval(t));
    }
}

TEST(MediaScenesTest, HeroMixedPadCopiesPlayTheTimeline) {
    const auto scenes = Media::heroMixedPadScenes();
    std::vector<std::string> names;
    for (const auto& s : scenes) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"hero-mixed-pad-bit-110-dark", "hero-mixed-pad-dew-110-dark",
                                               "hero-mixed-pad-ember-110-dark", "hero-mixed-pad-neko-110-dark",
                                               "hero-mixed-pad-puff-110-dark", "hero-mixed-pad-frosted-110-dark"}));
    const KeypadTheme themes[] = {KeypadTheme::bit, KeypadTheme::dew, KeypadTheme::ember,
                                  KeypadTheme::neko, KeypadTheme::puff, KeypadTheme::frosted};
    const Scene hero = heroMotionScene();
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Scene& s = scenes[i];
        EXPECT_EQ(s.theme, themes[i]);
        EXPECT_EQ(s.duration, 60.0);
        EXPECT_EQ(s.loop, LoopKind::exact);
        EXPECT_EQ(s.warmup, 60.0);
        EXPECT_EQ(s.poster, 60);
        EXPECT_TRUE(s.holdsScriptedPositions);
        EXPECT_EQ(s.loopClockProfile, DemoLoopProfile::hero60_v1);
        EXPECT_EQ(s.sessions(33.3), hero.sessions(33.3));
    }
}

TEST(MediaScenesTest, KeyNineHubCopiesNeverWait) {
    const auto scenes = Media::keyNineHubScenes();
    ASSERT_EQ(scenes.size(), 5u);
    EXPECT_EQ(scenes[0].name, "key-nine-hub-bit-110-dark");
    EXPECT_EQ(scenes[4].name, "key-nine-hub-puff-110-dark");
    const Scene& neko = scenes[3];
    EXPECT_EQ(neko.name, "key-nine-hub-neko-110-dark");
    EXPECT_EQ(neko.theme, KeypadTheme::neko);
    EXPECT_EQ(neko.poster, 174);
    EXPECT_EQ(neko.pressGate, std::nullopt);
    EXPECT_EQ(neko.answerAgents, (std::unordered_set<AgentKind>{AgentKind::claudeCode}));
    const Scene hub = keyNineHubScene();
    for (double t : {1.0, 2.0, 4.3, 4.6, 5.6}) {
        EXPECT_EQ(neko.mode(t), hub.mode(t));
        EXPECT_EQ(neko.approval(t), hub.approval(t));
        EXPECT_EQ(neko.sessions(t), hub.sessions(t));
    }
    for (const auto& s : scenes) EXPECT_NE(s.theme, KeypadTheme::frosted);
}

TEST(MediaScenesTest, LaunchSceneThemesEachAgent) {
    const Scene scene = Media::launchKeypadByAgentScene();
    EXPECT_EQ(scene.name, "launch-keypad-by-agent-110-dark");
    EXPECT_EQ(scene.theme, KeypadTheme::frosted);
    EXPECT_EQ(scene.agentThemes, (std::unordered_map<AgentKind, KeypadTheme>{{AgentKind::claudeCode, KeypadTheme::neko},
                                                                             {AgentKind::codex, KeypadTheme::bit},
                                                                             {AgentKind::zcode, KeypadTheme::dew},
                                                                             {AgentKind::antigravity, KeypadTheme::puff},
                                                                             {AgentKind::kimiCode, KeypadTheme::ember}}));
    EXPECT_FALSE(scene.agentThemes.count(AgentKind("com.example.tool")));
    EXPECT_EQ(scene.poster, 60);
    EXPECT_EQ(scene.loopClockProfile, DemoLoopProfile::hero60_v1);
    EXPECT_EQ(scene.sessions(5), heroMotionScene().sessions(5));
}

}  // namespace
}  // namespace vazadar
