// Goes over every scripted scene frame by frame: every callback answers, every session follows
// the demo snapshot conventions, and every date lies on the scene clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "tests/VazadarScenes/SceneFixtures.hpp"

namespace vazadar {
namespace {

// Within an hour of the scene time, on the scene clock.
bool onSceneClock(Date date, double t) {
    const double offset = date.timeIntervalSince(sceneEpoch);
    return std::isfinite(offset) && std::fabs(offset - t) <= 3600;
}

void expectConventions(const Scene& scene, const std::vector<SessionSnapshot>& sessions, double t) {
    const std::string where = scene.name + " at " + std::to_string(t);
    std::set<std::string> uids;
    for (size_t i = 0; i < sessions.size(); ++i) {
        const auto& s = sessions[i];
        SCOPED_TRACE(where + " " + s.id);
        EXPECT_FALSE(s.id.empty());
        EXPECT_TRUE(uids.insert(s.uid()).second) << "two sessions share a uid";
        EXPECT_EQ(s.host, "local");
        EXPECT_TRUE(s.receivesHooks);
        EXPECT_FALSE(s.isBackground);
        EXPECT_EQ(s.lastEventAt, s.activitySince);
        EXPECT_TRUE(onSceneClock(s.activitySince, t));
        EXPECT_EQ(s.slot, static_cast<int64_t>(i));
        if (s.activity == SessionActivity::tool && s.toolLabel) {
            const std::string label = *s.toolLabel;
            EXPECT_EQ(s.toolKind, toolKindFor(label.substr(0, label.find(' ')), std::nullopt));
        } else {
            EXPECT_EQ(s.toolKind, std::nullopt);
        }
        EXPECT_EQ(s.messageID, s.messageText ? std::optional<std::string>(s.id + "-msg") : std::nullopt);
        EXPECT_EQ(s.identityID, std::nullopt);
        EXPECT_EQ(s.project, std::nullopt);
        EXPECT_EQ(s.pid, std::nullopt);
        EXPECT_EQ(s.cmuxWorkspaceID, std::nullopt);
        EXPECT_EQ(s.cmuxPanelID, std::nullopt);
        EXPECT_EQ(s.entrypoint, std::nullopt);
        EXPECT_EQ(s.openURL, std::nullopt);
        EXPECT_EQ(s.requestText, std::nullopt);
        EXPECT_EQ(s.requestShortenedBySource, std::nullopt);
        EXPECT_EQ(s.qualifier, std::nullopt);
        EXPECT_FALSE(s.isPinned);
        EXPECT_EQ(s.topicPinContext, std::nullopt);
        // Only the focus session carries a working folder, a model and subagents, only the hub's
        // first session a request, only the answers session a question.
        const bool f0 = s.id == "f0";
        EXPECT_EQ(s.cwd.has_value(), f0);
        EXPECT_EQ(s.model.has_value(), f0);
        EXPECT_EQ(s.subagentCount, f0 ? 2 : 0);
        EXPECT_EQ(s.subagents.size(), f0 ? 2u : 0u);
        for (const auto& sub : s.subagents) {
            EXPECT_EQ(sub.parentUID, s.uid());
            EXPECT_EQ(sub.activitySince, s.activitySince);
            EXPECT_EQ(sub.startedAt, s.activitySince);
            EXPECT_EQ(sub.lastActivityAt, s.activitySince);
        }
        if (s.pendingApproval) {
            EXPECT_EQ(s.id, "hub-first");
            EXPECT_EQ(s.activity, SessionActivity::waitingPermission);
            EXPECT_TRUE(onSceneClock(s.pendingApproval->requestedAt, t));
        }
        if (s.pendingQuestion) {
            EXPECT_EQ(s.id, "qa0");
            EXPECT_TRUE(onSceneClock(s.pendingQuestion->requestedAt, t));
        }
    }
}

TEST(SceneWalkTest, EveryScriptedSceneAnswersAtEveryFrame) {
    const auto scenes = testing::allScriptedScenes();
    EXPECT_EQ(scenes.size(), 94u);
    std::set<std::string> names;
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        EXPECT_TRUE(names.insert(scene.name).second) << "name used twice";
        const int64_t frames = scene.frameCount();
        ASSERT_GT(frames, 0);
        EXPECT_GE(scene.poster, 0);
        EXPECT_LT(scene.poster, frames);
        // A scene that holds its scripted positions is asked past its end; walk two loops.
        const int64_t last = scene.holdsScriptedPositions ? 2 * frames : frames;
        for (int64_t frame = 0; frame <= last; ++frame) {
            const double t = static_cast<double>(frame) / sceneFramesPerSecond;
            const auto sessions = scene.sessions(t);
            ASSERT_FALSE(sessions.empty()) << t;
            expectConventions(scene, sessions, t);
            std::set<std::string> uids;
            for (const auto& s : sessions) uids.insert(s.uid());
            const PadMode mode = scene.mode(t);
            if (const auto* focus = mode.as<PadMode::Focus>()) {
                EXPECT_TRUE(uids.count(focus->uid)) << t;
            }
            if (const auto question = scene.question(t)) {
                EXPECT_TRUE(uids.count(question->uid)) << t;
                EXPECT_TRUE(onSceneClock(question->shownAt, t)) << t;
                EXPECT_EQ(question->picks.size(), question->info.questions.size());
            }
            if (const auto approval = scene.approval(t)) {
                EXPECT_GE(approval->holdProgress, 0);
                EXPECT_LE(approval->holdProgress, 1);
            }
            if (scene.themeAt) (void)(*scene.themeAt)(t);
            if (scene.labelTime) {
                EXPECT_TRUE(std::isfinite((*scene.labelTime)(t)));
            }
        }
        if (scene.pressGate) {
            const auto& gate = *scene.pressGate;
            ASSERT_FALSE(gate.uid.empty());
            const auto sessions = scene.sessions(gate.at);
            const SessionSnapshot* waiting = nullptr;
            for (const auto& s : sessions)
                if (s.uid() == gate.uid) waiting = &s;
            ASSERT_NE(waiting, nullptr) << "nobody waits at the gate";
            if (gate.kind == DemoPressGate::Kind::approval) {
                EXPECT_EQ(waiting->activity, SessionActivity::waitingPermission);
                EXPECT_TRUE(waiting->pendingApproval.has_value());
            } else {
                EXPECT_EQ(waiting->activity, SessionActivity::waitingQuestion);
                ASSERT_TRUE(waiting->pendingQuestion.has_value());
                EXPECT_TRUE(waiting->pendingQuestion->isAnswerable());
            }
        }
    }
}

// Times a player never passes must not break a callback.
TEST(SceneWalkTest, CallbacksAnswerAtOddTimes) {
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300, -1e300, -0.0, -3.5};
    for (const Scene& scene : testing::allScriptedScenes()) {
        for (double t : odd) {
            const auto sessions = scene.sessions(t);
            EXPECT_FALSE(sessions.empty()) << scene.name << " " << t;
            (void)scene.mode(t);
            (void)scene.question(t);
            (void)scene.approval(t);
        }
    }
}

TEST(SceneWalkTest, ReadsHandOutCopies) {
    Scene first = heroMotionScene();
    const auto before = first.sessions(12.0);
    first.name = "changed";
    first.duration = 1;
    first.theme = KeypadTheme::neko;
    first.pressGate = DemoPressGate{.kind = DemoPressGate::Kind::question, .at = 1, .uid = "x"};
    first.sessions = [](double) { return std::vector<SessionSnapshot>{}; };
    auto sessions = heroMotionScene().sessions(12.0);
    sessions[0].title = "changed";
    const Scene again = heroMotionScene();
    EXPECT_EQ(again.name, "hero-motion");
    EXPECT_EQ(again.duration, 60.0);
    EXPECT_EQ(again.theme, KeypadTheme::frosted);
    EXPECT_EQ(again.pressGate, std::nullopt);
    EXPECT_EQ(again.sessions(12.0), before);

    auto states = stateScenes();
    states[0].name = "changed";
    states.pop_back();
    EXPECT_EQ(stateScenes().size(), 10u);
    EXPECT_EQ(stateScenes()[0].name, "state-permission");

    auto hubs = Media::keyNineHubScenes();
    hubs[0].poster = 1;
    hubs[0].pressGate = keyNineHubScene().pressGate;
    EXPECT_EQ(Media::keyNineHubScenes()[0].poster, 174);
    EXPECT_EQ(Media::keyNineHubScenes()[0].pressGate, std::nullopt);

    auto question = siteMediaQuestion();
    question.questions.clear();
    EXPECT_EQ(siteMediaQuestion().questions.size(), 2u);
    EXPECT_EQ(keypadAnswersScene().sessions(0)[0].pendingQuestion->questions.size(), 2u);
    auto rows = keyStyleSessionRows();
    rows[0].segments.clear();
    EXPECT_EQ(keyStyleSessionRows()[0].segments.size(), 4u);
    EXPECT_EQ(keyStylesScene(KeypadTheme::bit, SiteMatte::dark).sessions(0).size(), 8u);
}

}  // namespace
}  // namespace vazadar
