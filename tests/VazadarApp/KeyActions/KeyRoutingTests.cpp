// What taps, holds, the hub and the page steps do on the real controller.
#include <gtest/gtest.h>

#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

// A tap on the simulator: down, then up before any hold.
void tap(KeyActionRig& rig, int key) {
    rig.press({key});
    rig.release();
}

std::vector<SessionSnapshot> sessionsInSlots(std::initializer_list<int64_t> slots) {
    std::vector<SessionSnapshot> out;
    for (const auto slot : slots) out.push_back(session("s" + std::to_string(slot), slot));
    return out;
}

}  // namespace

TEST(KeyRouting, AnEmptyKeyOpensItsLinkAtMostOnceAQuarterSecond) {
    KeyActionRig rig;
    rig.rig.defaults->set(VazadarSettingsKey::emptyKeyURL, "https://example.com/board");
    auto& controller = rig.start();

    tap(rig, 2);
    ASSERT_EQ(rig.desktop->opened.size(), 1u);
    EXPECT_EQ(rig.desktop->opened[0].absoluteString, "https://example.com/board");
    rig.rig.uptime = rig.rig.uptime + 0.2;
    tap(rig, 2);
    EXPECT_EQ(rig.desktop->opened.size(), 1u);
    rig.rig.uptime = rig.rig.uptime + 0.1;
    tap(rig, 2);
    EXPECT_EQ(rig.desktop->opened.size(), 2u);

    // Not in the focus view's neighbours: the topic picker, a locked screen, a forbidden link.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const std::vector<Case> refusals{
        {"locked", [&] { controller.handleDisplayAwayChange(DisplayAway::locked, true, "locked"); },
         [&] { controller.handleDisplayAwayChange(DisplayAway::locked, false, "unlocked"); }},
        {"forbidden link", [&] { rig.rig.defaults->set(VazadarSettingsKey::emptyKeyURL, "javascript:alert(1)"); },
         [&] { rig.rig.defaults->set(VazadarSettingsKey::emptyKeyURL, "https://example.com/board"); }},
        {"no link", [&] { rig.rig.defaults->set(VazadarSettingsKey::emptyKeyURL, ""); },
         [&] { rig.rig.defaults->set(VazadarSettingsKey::emptyKeyURL, "https://example.com/board"); }},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        rig.rig.uptime = rig.rig.uptime + 1;
        c.change();
        tap(rig, 2);
        EXPECT_EQ(rig.desktop->opened.size(), 2u);
        c.undo();
    }
    controller.openEmptyKeyURL(8);
    EXPECT_EQ(rig.desktop->opened.size(), 2u);
}

TEST(KeyRouting, TheHubHoldTogglesTheOverlayWithoutTopicsAndThePickerWithThem) {
    {
        KeyActionRig rig;
        auto& controller = rig.start();
        controller.holdHub();
        EXPECT_EQ(rig.desktop->overlayToggles, 1);
        EXPECT_FALSE(controller.isTopicPickerOpen());
    }
    // The sessions below are the test's own: no frame may plan from the tracker's.
    KeyActionRig rig(nullptr, KeyActionRig::Frames::held);
    ASSERT_TRUE(TopicPreferences(TopicGrouping::project, TopicOrderPolicy::fixed, "all").save(*rig.rig.defaults));
    auto& controller = rig.start();
    const auto revision = controller.topicNavigation().revision;
    const auto epoch = controller.topicNavigation().pickerEpoch;
    controller.holdHub();
    EXPECT_TRUE(controller.isTopicPickerOpen());
    EXPECT_EQ(rig.desktop->overlayToggles, 0);
    controller.selectTopic(std::nullopt);
    EXPECT_FALSE(controller.isTopicPickerOpen());
    EXPECT_EQ(controller.topicNavigation().revision, revision + 2);
    EXPECT_EQ(controller.topicNavigation().pickerEpoch, epoch + 2);
    // "all" is always there to be chosen.
    controller.holdHub();
    controller.selectTopic("all");
    EXPECT_FALSE(controller.isTopicPickerOpen());
    EXPECT_EQ(controller.topicNavigation().activeTopicID, "all");
    // In a focus view the hub does not open the picker.
    controller.handleSessions(sessionsInSlots({0}));
    controller.setPadMode(PadMode::focus(controller.sessions()[0].uid()));
    controller.holdHub();
    EXPECT_FALSE(controller.isTopicPickerOpen());
}

TEST(KeyRouting, FocusStepsClampAndFindTheirWayBackWhenTheFocusedSessionEnded) {
    // The sessions are the test's own: no frame may plan from the tracker's.
    KeyActionRig rig(nullptr, KeyActionRig::Frames::held);
    auto& controller = rig.start();
    controller.handleSessions(sessionsInSlots({0, 3, 9}));
    const auto uid = [&](int64_t slot) { return session("s" + std::to_string(slot), slot).uid(); };
    struct Case {
        const char* name;
        std::string from;
        int64_t step;
        std::string to;
        int64_t page;
    };
    for (const auto& c : {Case{"next", uid(0), 1, uid(3), 0}, Case{"onto the next page", uid(3), 1, uid(9), 1},
                          Case{"past the last", uid(9), 1, uid(9), 1}, Case{"far back", uid(9), -7, uid(0), 0},
                          Case{"ended, forward", "claude-code/local/gone", 1, uid(0), 0},
                          Case{"ended, back", "claude-code/local/gone", -1, uid(9), 1}}) {
        SCOPED_TRACE(c.name);
        controller.setPadMode(PadMode::focus(c.from));
        controller.stepFocus(c.step);
        EXPECT_EQ(controller.padMode(), PadMode::focus(c.to));
        EXPECT_EQ(controller.frameLoop()->page(), c.page);
    }
    controller.handleSessions({});
    controller.setPadMode(PadMode::focus(uid(0)));
    controller.stepFocus(1);
    EXPECT_EQ(controller.padMode(), PadMode::grid());
}

TEST(KeyRouting, ACancelKeepsOnlyQuestionPickersWithoutFeedbackAndReturnsToTheGrid) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(questionRequest("cancel"), "&kind=question");
    const auto asking = rig.waiting("cancel", SessionActivity::waitingQuestion);
    ASSERT_TRUE(asking.has_value());
    ASSERT_TRUE(rig.focus(*asking));
    ASSERT_TRUE(controller.questionPickers().contains(asking->uid()));
    controller.cancelKeyInteractions();
    EXPECT_EQ(controller.padMode(), PadMode::grid());
    EXPECT_TRUE(controller.questionPickers().contains(asking->uid()));

    ASSERT_TRUE(rig.focus(*asking));
    controller.showQuestionFeedback(QuestionSendMode::notSent, asking->uid(), false);
    controller.cancelKeyInteractions();
    EXPECT_FALSE(controller.questionPickers().contains(asking->uid()));
    EXPECT_FALSE(AppControllerTestAccess::allowHeld(controller));
    EXPECT_FALSE(AppControllerTestAccess::sendHeld(controller));
    EXPECT_TRUE(controller.answerOnScreen(*asking, {{0}}));
    ASSERT_TRUE(rig.answered(*hook));
}

TEST(KeyRouting, SubagentViewsOpenOnlyForSessionsWithSubagentsAndCloseBackToTheirParent) {
    // The sessions are the test's own: no frame may plan from the tracker's.
    KeyActionRig rig(nullptr, KeyActionRig::Frames::held);
    auto& controller = rig.start();
    auto parent = session("parent", 0);
    parent.subagents.push_back(SubagentSnapshot{});
    parent.subagents.back().parentUID = parent.uid();
    parent.subagents.back().id = "a1";
    auto lonely = session("lonely", 1);
    controller.handleSessions({parent, lonely});

    controller.setPadMode(PadMode::focus(lonely.uid()));
    controller.openSubagentsView();
    EXPECT_EQ(controller.padMode(), PadMode::focus(lonely.uid()));
    controller.leaveSubagentsView();
    controller.leaveSubagentFocus();
    EXPECT_EQ(controller.padMode(), PadMode::focus(lonely.uid()));

    controller.setPadMode(PadMode::focus(parent.uid()));
    controller.openSubagentsView();
    EXPECT_EQ(controller.padMode(), PadMode::subagents(parent.uid(), 0));
    controller.setPage(1);
    EXPECT_EQ(controller.padMode(), PadMode::subagents(parent.uid(), 0));
    EXPECT_EQ(controller.subagentID(8), std::nullopt);
    controller.leaveSubagentsView();
    EXPECT_EQ(controller.padMode(), PadMode::focus(parent.uid()));
}

TEST(KeyRouting, AGroupingChangeFromSettingsClosesThePickerAndReturnsToTheGrid) {
    KeyActionRig rig;
    ASSERT_TRUE(TopicPreferences(TopicGrouping::agent, TopicOrderPolicy::fixed, "all").save(*rig.rig.defaults));
    auto& controller = rig.start();
    controller.holdHub();
    ASSERT_TRUE(controller.isTopicPickerOpen());
    controller.applyTopicPreferences(TopicPreferences(TopicGrouping::project, TopicOrderPolicy::fixed, "all"));
    EXPECT_FALSE(controller.isTopicPickerOpen());
    EXPECT_EQ(controller.padMode(), PadMode::grid());
    EXPECT_EQ(TopicPreferences::load(*rig.rig.defaults).groupBy, TopicGrouping::project);
    ASSERT_TRUE(controller.topicPresentation().has_value());
    EXPECT_EQ(controller.topicPresentation()->active.definition.id, "all");

    controller.applyTopicPreferences(TopicPreferences(TopicGrouping::none, TopicOrderPolicy::fixed, "all"));
    EXPECT_FALSE(controller.topicPresentation().has_value());
    // Without topics the hub toggles the overlay again.
    controller.holdHub();
    EXPECT_EQ(rig.desktop->overlayToggles, 1);
}
