#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Simulator/KeypadSimClip.hpp"
#include "VazadarScenes/Simulator/SimKeypadFrames.hpp"
#include "VazadarScenes/Simulator/SimLabelClock.hpp"
#include "VazadarScenes/Simulator/SimScript.hpp"
#include "VazadarScenes/Simulator/SimulatorScenes.hpp"

namespace vazadar {
namespace {

constexpr auto frosted = KeypadTheme::frosted;
constexpr auto dark = SiteMatte::dark;

struct Timing {
    std::string variant;
    double duration;
    int64_t frames;
    LoopKind loop;
    double warmup;
    std::optional<DemoLoopProfile> profile;
    int64_t phase;
    int64_t poster;
};

void expectTiming(const Scene& s, const Timing& e) {
    SCOPED_TRACE(e.variant);
    EXPECT_EQ(s.duration, e.duration);
    EXPECT_EQ(s.frameCount(), e.frames);
    EXPECT_EQ(s.loop, e.loop);
    EXPECT_EQ(s.warmup, e.warmup);
    EXPECT_EQ(s.loopClockProfile, e.profile);
    EXPECT_EQ(s.loopClockPhaseOffsetFrames, e.phase);
    EXPECT_EQ(s.poster, e.poster);
}

constexpr auto hero = DemoLoopProfile::hero60_v1;
constexpr auto crossfade = LoopKind::crossfade;
constexpr auto once = LoopKind::none;

TEST(SimulatorScenesTest, ListsFollowThemeMatteAndVariant) {
    const auto grid = simulatorGridScenes();
    const auto focus = simulatorFocusScenes();
    ASSERT_EQ(grid.size(), 60u);
    ASSERT_EQ(focus.size(), 108u);
    EXPECT_EQ(grid.front().name, "sim-frosted-dark-wait");
    EXPECT_EQ(grid[5].name, "sim-frosted-light-wait");
    EXPECT_EQ(grid[10].name, "sim-bit-dark-wait");
    EXPECT_EQ(grid.back().name, "sim-puff-light-bonly");
    EXPECT_EQ(focus.front().name, "sim-frosted-dark-focus-appr-loop");
    EXPECT_EQ(focus[9].name, "sim-frosted-light-focus-appr-loop");
    EXPECT_EQ(focus.back().name, "sim-puff-light-focus-q-send2");
    EXPECT_EQ(grid[10].theme, KeypadTheme::bit);
    EXPECT_EQ(focus.back().theme, KeypadTheme::puff);
    EXPECT_EQ(simulatorThemes().size(), 6u);
    EXPECT_EQ(simulatorGridSceneName("a1b1", KeypadTheme::neko, SiteMatte::light), "sim-neko-light-a1b1");
    EXPECT_EQ(simulatorFocusSceneName("q-loop", KeypadTheme::dew, dark), "sim-dew-dark-focus-q-loop");
}

TEST(SimulatorScenesTest, GridScenesTimeTheirVariants) {
    const Timing rows[] = {
        {"wait", 4.0, 120, crossfade, 1.0, hero, 48, 30},  {"a1b1", 9.1, 273, once, 0, std::nullopt, 0, 183},
        {"a0b2", 8.6, 258, once, 0, std::nullopt, 0, 168}, {"aonly", 4.0, 120, crossfade, 1.0, hero, 0, 30},
        {"bonly", 4.0, 120, crossfade, 1.0, hero, 48, 30}, {"xyz", 4.0, 120, crossfade, 1.0, hero, 0, 0},
        {"Wait", 4.0, 120, crossfade, 1.0, hero, 0, 0},
    };
    for (const auto& row : rows) {
        const Scene s = simulatorGridScene(row.variant, KeypadTheme::ember, SiteMatte::light);
        expectTiming(s, row);
        EXPECT_EQ(s.name, "sim-ember-light-" + row.variant);
        EXPECT_EQ(s.framing, Framing::pad);
        EXPECT_TRUE(s.ordersSessionsInScene);
        EXPECT_FALSE(s.holdsScriptedPositions);
        EXPECT_EQ(s.theme, KeypadTheme::ember);
        EXPECT_EQ(s.mode(1), PadMode::grid());
        EXPECT_EQ(s.approval(1), std::nullopt);
        EXPECT_EQ(s.question(1), std::nullopt);
        EXPECT_EQ(s.pressGate, std::nullopt);
        EXPECT_EQ(s.answerAgents, std::nullopt);
    }
}

TEST(SimulatorScenesTest, GridSessionsPlayTheDecisionsOnPinnedSlots) {
    const auto at = [](std::string_view variant, double t) {
        return simulatorGridScene(variant, frosted, dark).sessions(t);
    };
    const auto wait = at("wait", 2);
    ASSERT_EQ(wait.size(), 8u);
    for (const auto& s : wait) EXPECT_EQ(s.slot, SimScript::slotByUID().at(s.uid())) << s.id;
    EXPECT_EQ(wait[0].activity, SessionActivity::waitingPermission);
    EXPECT_EQ(wait[4].activity, SessionActivity::waitingQuestion);
    EXPECT_EQ(wait[4].slot, 1);
    EXPECT_EQ(at("xyz", 2), wait);

    const auto allowed = at("a1b1", 4.5);
    EXPECT_EQ(allowed[0].activity, SessionActivity::done);
    EXPECT_EQ(allowed[4].activity, SessionActivity::done);
    EXPECT_EQ(allowed[4].messageText, "Switching the docs to the light theme.");
    EXPECT_EQ(at("a0b2", 2.5)[0].activity, SessionActivity::done);
    EXPECT_EQ(at("a0b2", 2.5)[4].messageText, "Switching the docs to the dark theme.");
    EXPECT_EQ(at("aonly", 0)[4].activity, SessionActivity::done);
    EXPECT_EQ(at("aonly", 0)[0].activity, SessionActivity::waitingPermission);
    EXPECT_EQ(at("bonly", 0)[0].activity, SessionActivity::done);
    EXPECT_EQ(at("bonly", 0)[4].activity, SessionActivity::waitingQuestion);
}

TEST(SimulatorScenesTest, GridLabelsFreezeAtTheLastIntroFrame) {
    const auto label = [](std::string_view variant, double t) {
        return (*simulatorGridScene(variant, frosted, dark).labelTime)(t);
    };
    EXPECT_EQ(label("a1b1", 5.0), 5.0);
    EXPECT_EQ(label("a1b1", 152.0 / 30), 152.0 / 30);
    EXPECT_EQ(label("a1b1", 153.0 / 30), 152.0 / 30);
    EXPECT_EQ(label("a1b1", 5.1), 152.0 / 30);
    EXPECT_EQ(label("a1b1", 9.0), 152.0 / 30);
    EXPECT_EQ(label("a0b2", 137.0 / 30), 137.0 / 30);
    EXPECT_EQ(label("a0b2", 138.0 / 30), 137.0 / 30);
    for (double t : {-1.0, 0.0, 2.0, 100.0}) {
        EXPECT_EQ(label("wait", t), 0);
        EXPECT_EQ(label("aonly", t), 0);
        EXPECT_EQ(label("xyz", t), t);
    }
}

TEST(SimulatorScenesTest, FocusScenesTimeTheirVariants) {
    const Timing rows[] = {
        {"appr-loop", 2.0, 60, crossfade, 1.0, hero, 0, 30},  {"appr-allow", 1.6, 48, once, 0, std::nullopt, 0, 45},
        {"appr-deny", 1.0, 30, once, 0, std::nullopt, 0, 15}, {"q-enter", 0.8, 24, once, 0, std::nullopt, 0, 18},
        {"q-loop", 2.0, 60, crossfade, 1.0, hero, 48, 30},    {"q-sel1-loop", 2.0, 60, crossfade, 1.0, hero, 48, 30},
        {"q-sel2-loop", 2.0, 60, crossfade, 1.0, hero, 48, 30}, {"q-send1", 1.6, 48, once, 0, std::nullopt, 0, 45},
        {"q-send2", 1.6, 48, once, 0, std::nullopt, 0, 45},   {"appr-other", 2.0, 60, crossfade, 1.0, hero, 0, 30},
        {"xyz", 2.0, 60, crossfade, 1.0, hero, 48, 30},
    };
    for (const auto& row : rows) {
        const Scene s = simulatorFocusScene(row.variant, KeypadTheme::bit, dark);
        expectTiming(s, row);
        EXPECT_EQ(s.name, "sim-bit-dark-focus-" + row.variant);
        const bool approval = row.variant.starts_with("appr-");
        const std::string uid = approval ? SimScript::approvalUID() : SimScript::questionUID();
        const auto sessions = s.sessions(0.5);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].uid(), uid);
        EXPECT_EQ(sessions[0].slot, approval ? 0 : 1);
        EXPECT_EQ(s.mode(0.5), PadMode::focus(uid));
        EXPECT_EQ(s.answerAgents, (std::unordered_set<AgentKind>{AgentKind::claudeCode}));
        EXPECT_FALSE(s.ordersSessionsInScene);
        // A variant outside the table shows the question state, even on A.
        const bool known = row.variant != "appr-other" && row.variant != "xyz";
        EXPECT_EQ(s.approval(0.5).has_value(), approval && known);
        EXPECT_EQ(s.question(0.5).has_value(), !approval || !known);
        // Loops keep their labels still.
        EXPECT_EQ((*s.labelTime)(0.7), row.loop == once || row.variant == "xyz" || row.variant == "appr-other"
                                           ? 0.7
                                           : 0.0);
    }
}

TEST(SimulatorScenesTest, FocusHoldsFillAndShowTheirFeedback) {
    const Scene allow = simulatorFocusScene("appr-allow", frosted, dark);
    struct Hold {
        double t;
        double progress;
        std::optional<ApprovalFeedback> feedback;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Hold holds[] = {{-1, 0, {}},  {0, 0, {}},   {0.3, 0.5, {}}, {17.0 / 30, 17.0 / 18, {}},
                          {18.0 / 30, 1, ApprovalFeedback::allowed},  {1.59, 1, ApprovalFeedback::allowed},
                          {1.6, 1, {}}, {5, 1, {}},   {nan, 0, {}}};
    for (const auto& h : holds)
        EXPECT_EQ(allow.approval(h.t), ApprovalKeyState(h.progress, h.feedback)) << h.t;
    EXPECT_EQ(simulatorFocusScene("appr-deny", frosted, dark).approval(0.2),
              ApprovalKeyState(0, ApprovalFeedback::denied));
    EXPECT_EQ(simulatorFocusScene("appr-loop", frosted, dark).approval(1.2), ApprovalKeyState(0, std::nullopt));

    const Scene send = simulatorFocusScene("q-send2", frosted, dark);
    struct Send {
        double t;
        double hold;
        std::optional<QuestionSendMode> feedback;
    };
    const Send sends[] = {{-0.1, 0, {}}, {0.3, 0.5, {}}, {0.6, 0, QuestionSendMode::sent},
                          {1.0, 0, QuestionSendMode::sent}, {1.6, 0, {}}, {nan, 0, {}}};
    for (const auto& e : sends) {
        const auto q = send.question(e.t);
        ASSERT_TRUE(q) << e.t;
        EXPECT_EQ(q->sendHold, e.hold) << e.t;
        EXPECT_EQ(q->feedback, e.feedback) << e.t;
        EXPECT_EQ(q->picks, (std::vector<std::vector<int64_t>>{{1}}));
        EXPECT_FALSE(q->sending);
        EXPECT_EQ(q->index, 0);
        EXPECT_EQ(q->info, SimScript::themeQuestion());
    }
    const auto picks = [](std::string_view variant) {
        return simulatorFocusScene(variant, frosted, dark).question(0.5)->picks;
    };
    EXPECT_EQ(picks("q-loop"), (std::vector<std::vector<int64_t>>{{}}));
    EXPECT_EQ(picks("q-sel1-loop"), (std::vector<std::vector<int64_t>>{{0}}));
    EXPECT_EQ(picks("q-send1"), (std::vector<std::vector<int64_t>>{{0}}));
    EXPECT_EQ(simulatorFocusScene("q-enter", frosted, dark).question(0)->shownAt, sceneEpoch);
    EXPECT_EQ(simulatorFocusScene("q-loop", frosted, dark).question(0)->shownAt, Date{786440154});
}

TEST(SimulatorScenesTest, FrameTableAndClipTable) {
    const auto table = SimKeypadFrames::byScene();
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table.at("a1b1"), (SimKeypadFrames{134, 119, 153, 272}));
    EXPECT_EQ(table.at("a0b2"), (SimKeypadFrames{74, 119, 138, 257}));
    EXPECT_EQ(table.at("wait"), (SimKeypadFrames{std::nullopt, std::nullopt, 0, 119}));
    EXPECT_EQ(SimKeypadFrames::of("Wait"), std::nullopt);
    // An absent intro differs from an intro at frame 0, in equality and in the hash.
    const SimKeypadFrames absent{std::nullopt, std::nullopt, 0, 119};
    const SimKeypadFrames zero{0, std::nullopt, 0, 119};
    EXPECT_NE(absent, zero);
    EXPECT_NE(std::hash<SimKeypadFrames>{}(absent), std::hash<SimKeypadFrames>{}(zero));

    const auto all = KeypadSimClip::all();
    ASSERT_EQ(all.size(), 24u);
    EXPECT_EQ(KeypadSimClip::gridClips().size(), 15u);
    EXPECT_EQ(KeypadSimClip::focusClips().size(), 9u);
    std::set<std::string> names;
    for (const auto& clip : all) EXPECT_TRUE(names.insert(clip.name).second) << clip.name;
    EXPECT_EQ(all[0].name, "base");
    EXPECT_EQ(all[14].name, "hub-1-b");
    EXPECT_EQ(all[15].name, "appr-loop");
    EXPECT_EQ(all[23].name, "q-send2");

    using S = KeypadSimClip::Surface;
    const KeypadSimClip expected[] = {
        {"base", "wait", S::grid, 0, 120, true, 30, std::nullopt},
        {"b-wait", "wait", S::grid, 0, 120, true, 30, 1},
        {"hub-2", "wait", S::grid, 0, 120, true, 30, 8},
        {"a-allow", "a1b1", S::grid, 0, 153, false, 183, 0},
        {"b-light-done", "a1b1", S::grid, 153, 120, true, 183, 1},
        {"hub-0", "a1b1", S::grid, 153, 120, true, 183, 8},
        {"a-deny", "a0b2", S::grid, 0, 138, false, 168, 0},
        {"b-dark-done", "a0b2", S::grid, 138, 120, true, 168, 1},
        {"hub-1-a", "aonly", S::grid, 0, 120, true, 30, 8},
        {"appr-allow", "appr-allow", S::focus, 0, 48, false, 45, std::nullopt},
        {"q-enter", "q-enter", S::focus, 0, 24, false, 18, std::nullopt},
    };
    for (const auto& clip : expected) EXPECT_EQ(KeypadSimClip::named(clip.name), clip) << clip.name;
    for (const char* miss : {"A-ALLOW", "a-allow ", "", "wait"}) EXPECT_EQ(KeypadSimClip::named(miss), std::nullopt);
    // Each clip's poster lies within its scene.
    for (const auto& clip : all) {
        const Scene scene = clip.scene(frosted, dark);
        EXPECT_LT(clip.posterFrame, scene.frameCount()) << clip.name;
        EXPECT_LE(clip.sceneFrameStart + clip.frames, scene.frameCount()) << clip.name;
    }
    EXPECT_EQ(KeypadSimClip::named("hub-1-b")->scene(KeypadTheme::dew, SiteMatte::light).name, "sim-dew-light-bonly");
    EXPECT_EQ(KeypadSimClip::named("q-loop")->scene(frosted, dark).name, "sim-frosted-dark-focus-q-loop");
    EXPECT_EQ(fromString<S>("grid"), S::grid);
    EXPECT_EQ(fromString<S>("Focus"), std::nullopt);
}

TEST(SimulatorScenesTest, LoopingClipsHaveFixedLabelTimes) {
    const auto loopLabel = [](std::string_view name) { return SimLabelClock::loopLabelTime(*KeypadSimClip::named(name)); };
    EXPECT_EQ(loopLabel("a-allow-done"), 152.0 / 30);
    EXPECT_EQ(loopLabel("b-dark-done"), 137.0 / 30);
    EXPECT_EQ(loopLabel("base"), 0.0);
    EXPECT_EQ(loopLabel("a-allow"), std::nullopt);
    EXPECT_EQ(loopLabel("q-loop"), 0.0);
    EXPECT_EQ(loopLabel("q-send1"), std::nullopt);
    EXPECT_EQ(SimLabelClock::focusLabelTime("no-such-clip", 0.4), 0.4);
}

// Every simulator scene answers at every frame, with the page's conventions and pinned slots.
TEST(SimulatorScenesTest, EverySceneAnswersAtEveryFrame) {
    std::vector<Scene> scenes = simulatorGridScenes();
    for (auto& s : simulatorFocusScenes()) scenes.push_back(std::move(s));
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        for (int64_t frame = 0; frame <= scene.frameCount(); ++frame) {
            const double t = static_cast<double>(frame) / sceneFramesPerSecond;
            const auto sessions = scene.sessions(t);
            ASSERT_FALSE(sessions.empty());
            std::set<int64_t> slots;
            for (const auto& s : sessions) {
                EXPECT_EQ(s.host, "local");
                EXPECT_TRUE(s.receivesHooks);
                EXPECT_EQ(s.lastEventAt, s.activitySince);
                EXPECT_LE(std::fabs(s.activitySince.timeIntervalSince(sceneEpoch)), 1600);
                EXPECT_EQ(s.messageID, s.messageText ? std::optional(s.id + "-msg") : std::nullopt);
                EXPECT_EQ(s.slot, SimScript::slotByUID().at(s.uid()));
                EXPECT_TRUE(slots.insert(s.slot).second);
            }
            const PadMode mode = scene.mode(t);
            if (const auto* focus = mode.as<PadMode::Focus>()) {
                EXPECT_EQ(focus->uid, sessions[0].uid());
            }
            if (const auto q = scene.question(t)) {
                EXPECT_EQ(q->uid, sessions[0].uid());
            }
            EXPECT_TRUE(std::isfinite((*scene.labelTime)(t)));
        }
    }
}

}  // namespace
}  // namespace vazadar
