#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarDemoTimeline/HeroMotionTimeline.hpp"
#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/HeroScenes.hpp"

namespace vazadar {
namespace {

std::vector<std::string> idsOf(const std::vector<SessionSnapshot>& sessions) {
    std::vector<std::string> ids;
    for (const auto& s : sessions) ids.push_back(s.id);
    return ids;
}

TEST(HeroScenesTest, HeroMotionFollowsTheTimelineInGridOrder) {
    const Scene scene = heroMotionScene();
    EXPECT_EQ(scene.name, "hero-motion");
    EXPECT_EQ(scene.duration, 60.0);
    EXPECT_EQ(scene.loop, LoopKind::exact);
    EXPECT_EQ(scene.poster, 60);
    EXPECT_EQ(scene.warmup, 60.0);
    EXPECT_TRUE(scene.holdsScriptedPositions);
    EXPECT_EQ(scene.loopClockProfile, DemoLoopProfile::hero60_v1);
    EXPECT_EQ(scene.pressGate, std::nullopt);
    EXPECT_EQ(scene.approval(10), std::nullopt);

    const HeroMotionTimeline::Streams streams{std::string(heroStreamText), std::string(heroStreamText)};
    for (double t : {0.0, 18.0, 21.0, 36.5, 42.0, 59.9, 61.0, 125.0, -1.0}) {
        SCOPED_TRACE(t);
        const auto frame = HeroMotionTimeline::frame(t, streams);
        const auto sessions = scene.sessions(t);
        ASSERT_EQ(sessions.size(), 8u);
        for (size_t slot = 0; slot < 8; ++slot) {
            const auto& row = frame.sessions[static_cast<size_t>(frame.order[slot])];
            EXPECT_EQ(sessions[slot].id, "m" + std::to_string(row.index));
            EXPECT_EQ(sessions[slot].slot, static_cast<int64_t>(slot));
            EXPECT_EQ(sessions[slot].agent.rawValue, row.agent);
            EXPECT_EQ(toString(sessions[slot].activity), row.status);
            EXPECT_EQ(sessions[slot].activitySince, sceneDate(static_cast<double>(row.sinceMs) / 1000));
        }
        EXPECT_EQ(scene.mode(t), PadMode::grid());
    }
    EXPECT_EQ(idsOf(scene.sessions(0)), (std::vector<std::string>{"m1", "m4", "m6", "m3", "m2", "m0", "m5", "m7"}));
    EXPECT_EQ(idsOf(scene.sessions(18)), (std::vector<std::string>{"m0", "m1", "m4", "m2", "m6", "m3", "m5", "m7"}));
}

// The scene hands its time to the timeline unwrapped: one loop later every start is 60 s later.
TEST(HeroScenesTest, HeroMotionPassesUnwrappedTime) {
    const Scene scene = heroMotionScene();
    const auto first = scene.sessions(1.0);
    const auto second = scene.sessions(61.0);
    ASSERT_EQ(idsOf(first), idsOf(second));
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(second[i].activitySince.timeIntervalSince(first[i].activitySince), 60.0) << first[i].id;
    EXPECT_EQ(second[5].id, "m0");
    EXPECT_EQ(second[5].activitySince, sceneDate(-90));
    EXPECT_EQ(heroStreamText.size(), 224u);
    const auto streaming = scene.sessions(2.0);
    for (const auto& s : streaming) {
        if (s.id == "m3") {
            EXPECT_EQ(s.messageText, std::string(heroStreamText));
        }
    }
}

TEST(HeroScenesTest, HeroMixedPadSwitchesTheDocsSiteTool) {
    const Scene scene = heroMixedPadScene();
    EXPECT_EQ(scene.duration, 8.0);
    EXPECT_EQ(scene.loop, LoopKind::crossfade);
    EXPECT_EQ(scene.poster, 60);
    EXPECT_EQ(scene.warmup, 1.0);
    EXPECT_FALSE(scene.holdsScriptedPositions);
    EXPECT_EQ(scene.loopClockProfile, std::nullopt);
    const auto before = scene.sessions(2.49);
    const auto after = scene.sessions(2.5);
    EXPECT_EQ(idsOf(before), (std::vector<std::string>{"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7"}));
    EXPECT_EQ(before[2].activitySince, sceneDate(-130));
    EXPECT_EQ(before[2].toolLabel, std::string("Edit  src/pages/index.tsx"));
    EXPECT_EQ(before[2].toolKind, ToolKind::edit);
    EXPECT_EQ(after[2].activitySince, sceneDate(2.5));
    EXPECT_EQ(after[2].toolLabel, std::string("Bash  npm test"));
    EXPECT_EQ(after[2].toolKind, ToolKind::shell);
    for (size_t i = 0; i < 8; ++i) {
        if (i != 2) {
            EXPECT_EQ(before[i], after[i]) << i;
        }
    }
    for (const auto& s : after) {
        const auto expected = s.id == "h3" || s.id == "h5" ? std::optional(s.id + "-msg") : std::nullopt;
        EXPECT_EQ(s.messageID, expected) << s.id;
    }
    EXPECT_EQ(after[3].messageText->size(), 224u);
    EXPECT_EQ(after[0].statusDetail, std::string("local \xC2\xB7 design-system"));
    EXPECT_EQ(after[6].agent, AgentKind::kimiCode);
    EXPECT_EQ(after[6].statusDetail, std::string("auto\x20\x20" "148k -> 12k tokens"));
    EXPECT_EQ(after[1].pendingApproval, std::nullopt);
    EXPECT_EQ(after[4].pendingQuestion, std::nullopt);
}

TEST(HeroScenesTest, KeyNineHubAroundItsGate) {
    const Scene scene = keyNineHubScene();
    const std::string uid = "claude-code/local/hub-first";
    EXPECT_EQ(scene.duration, 8.0);
    EXPECT_EQ(scene.poster, 75);
    EXPECT_EQ(scene.pressGate, (DemoPressGate{.kind = DemoPressGate::Kind::approval, .at = 4.0, .uid = uid}));
    EXPECT_EQ(scene.answerAgents, (std::unordered_set<AgentKind>{AgentKind::claudeCode}));

    struct Moment {
        double t;
        bool focus;
        double hold;
        std::optional<ApprovalFeedback> feedback;
    };
    const Moment moments[] = {
        {0, false, 0, std::nullopt},   {1.99, false, 0, std::nullopt},          {2.0, true, 0, std::nullopt},
        {3.9, true, 0, std::nullopt},  {4.0, true, 0, std::nullopt},            {4.3, true, 0.5, std::nullopt},
        {4.59, true, 0.59 / 0.6, std::nullopt}, {4.6, true, 1, ApprovalFeedback::allowed},
        {5.59, true, 1, ApprovalFeedback::allowed}, {5.6, false, 1, std::nullopt}, {7.9, false, 1, std::nullopt},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.t);
        EXPECT_EQ(scene.mode(m.t), m.focus ? PadMode::focus(uid) : PadMode::grid());
        const auto approval = scene.approval(m.t);
        ASSERT_TRUE(approval.has_value());
        EXPECT_NEAR(approval->holdProgress, m.hold, 1e-9);
        EXPECT_EQ(approval->feedback, m.feedback);
    }

    const auto waiting = scene.sessions(4.59);
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].uid(), uid);
    EXPECT_EQ(waiting[0].activity, SessionActivity::waitingPermission);
    EXPECT_EQ(waiting[0].activitySince, sceneDate(-10));
    EXPECT_EQ(waiting[0].statusDetail, std::string("Bash  npm test"));
    EXPECT_EQ(waiting[0].pendingApproval, (PendingApprovalInfo{.requestID = "site-hub-first:approval",
                                                               .toolName = "Bash",
                                                               .commandSummary = "npm test",
                                                               .requestedAt = sceneDate(-10),
                                                               .maxAgeSeconds = 120}));
    const auto running = scene.sessions(4.6);
    EXPECT_EQ(running[0].activity, SessionActivity::tool);
    EXPECT_EQ(running[0].activitySince, sceneDate(4.6));
    EXPECT_EQ(running[0].toolLabel, std::string("Bash  npm test"));
    EXPECT_EQ(running[0].toolKind, ToolKind::shell);
    EXPECT_EQ(running[0].statusDetail, std::nullopt);
    EXPECT_EQ(running[0].pendingApproval, std::nullopt);
    for (size_t i = 1; i < 3; ++i) EXPECT_EQ(waiting[i], running[i]);
    EXPECT_EQ(idsOf(running), (std::vector<std::string>{"hub-first", "hub-second", "hub-work"}));
    EXPECT_EQ(running[1].activitySince, sceneDate(-20));
    EXPECT_EQ(running[2].toolKind, ToolKind::read);
    EXPECT_EQ(running[2].activitySince, sceneDate(-30));
}

}  // namespace
}  // namespace vazadar
