// Question pickers of sessions whose answers travel asynchronously, and the limits on picks
// and sends.
#include <gtest/gtest.h>

#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

SessionSnapshot codexAsking(std::string requestID, double maxAge = 600) {
    auto s = session("thread-q", 0, SessionActivity::waitingQuestion, "local", AgentKind::codex);
    PendingQuestionInfo question;
    question.requestID = std::move(requestID);
    question.digest = "digest-1";
    question.requestedAt = Date::now();
    question.maxAgeSeconds = maxAge;
    QuestionSpec spec;
    spec.text = "Which?";
    spec.options = {QuestionOption{.label = "One"}, QuestionOption{.label = "Two"}};
    question.questions = {spec};
    s.pendingQuestion = question;
    return s;
}

// Shows the session's question in its focus view until picks count. The tracker's first
// (empty) list may land meanwhile; the scripted session is then given again.
bool showQuestion(KeyActionRig& rig, const SessionSnapshot& session) {
    auto& controller = rig.controller();
    return rig.rig.runUntil([&] {
        if (controller.sessions().empty()) {
            controller.handleSessions({session});
            controller.setPadMode(PadMode::focus(session.uid()));
            controller.focusedQuestionView(false);
        }
        const auto ready = controller.questionShownPickAt();
        if (!ready) return false;
        const double wait = ready->timeIntervalSince(Date::now());
        if (wait <= 0) return true;
        // The queue wakes for events only: one at the ready time.
        rig.rig.main->schedule(wait + 0.01, [] {});
        return false;
    });
}

}  // namespace

TEST(QuestionAnswers, OnlyTheNewestSendOfASessionAppliesItsOutcome) {
    KeyActionRig rig;
    auto& controller = rig.rig.make();
    const auto asking = codexAsking("codex-desktop:1");
    controller.handleSessions({asking});
    controller.setPadMode(PadMode::focus(asking.uid()));
    ASSERT_TRUE(controller.focusedQuestionView(false).has_value());
    AppControllerTestAccess::startQuestionSend(controller, asking.uid(), "newer");

    struct Step {
        const char* sendID;
        const char* requestID;
        std::optional<QuestionSendMode> feedback;
    };
    for (const auto& step : {Step{"older", "codex-desktop:1", std::nullopt},
                             Step{"newer", "codex-desktop:other", std::nullopt},
                             Step{"newer", "codex-desktop:1", std::nullopt}}) {
        SCOPED_TRACE(std::string(step.sendID) + " " + step.requestID);
        AppControllerTestAccess::questionOutcome(controller, QuestionAnswerOutcome::delivered, asking.uid(),
                                                 step.sendID, step.requestID);
        EXPECT_EQ(controller.questionPickers().at(asking.uid()).state.feedback, step.feedback);
    }
    // The newer send's entry went with its first outcome; a second send's outcome applies.
    AppControllerTestAccess::startQuestionSend(controller, asking.uid(), "third");
    AppControllerTestAccess::questionOutcome(controller, QuestionAnswerOutcome::delivered, asking.uid(), "third",
                                             "codex-desktop:1");
    EXPECT_EQ(controller.questionPickers().at(asking.uid()).state.feedback, QuestionSendMode::answered);
}

TEST(QuestionAnswers, PicksAndSendsNeedARouteAndAnOpenAnswerWindow) {
    struct Case {
        const char* name;
        SessionSnapshot session;
        bool picks;
    };
    for (const auto& c : {Case{"desktop route", codexAsking("codex-desktop:1"), true},
                          Case{"another route", codexAsking("codex-app:1"), false}}) {
        SCOPED_TRACE(c.name);
        KeyActionRig rig;
        auto& controller = rig.rig.make();
        ASSERT_TRUE(showQuestion(rig, c.session));
        controller.pickQuestionOption(1);
        const auto picks = controller.questionPickers().at(c.session.uid()).state.picks;
        EXPECT_EQ(!picks.empty() && !picks[0].empty(), c.picks);
        EXPECT_EQ(controller.canSendFocusedQuestion(Date::now().addingTimeInterval(-1), false), c.picks);
    }

    KeyActionRig rig;
    auto& controller = rig.rig.make();
    const auto expiring = codexAsking("codex-desktop:1", 1.2);
    ASSERT_TRUE(showQuestion(rig, expiring));
    controller.pickQuestionOption(0);
    EXPECT_TRUE(controller.canSendFocusedQuestion(Date::now().addingTimeInterval(-1), false));
    const auto end = expiring.pendingQuestion->requestedAt.addingTimeInterval(1.2);
    rig.rig.main->schedule(end.timeIntervalSince(Date::now()) + 0.01, [] {});
    ASSERT_TRUE(rig.rig.runUntil([&] { return Date::now() > end; }));
    EXPECT_FALSE(controller.canSendFocusedQuestion(Date::now().addingTimeInterval(-1), false));
}
