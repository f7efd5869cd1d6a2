// Antigravity through the real tracker: a conversation with a pending question shows on the
// keys, and the answer chosen through the tracker reaches the language server as its body.
#include <future>

#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestionEndpoint.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityTrackerSource.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/FakeLanguageServer.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

using namespace antigravity_test;

const std::string token = "0f0e0d0c-0b0a-4908-8706-050403020100";

class AntigravityTrackerEndToEnd : public TrackerTest {
protected:
    void SetUp() override {
        clock.set(Date::fromUnix(1'797'505'300));
        db = std::make_unique<SummariesDatabase>(agyHome / "conversation_summaries.db");
        db->insert(Row{.id = conversationA, .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                       .notFullyIdle = 1, .stepCount = std::nullopt, .summary = questionSummary()});

        AntigravityQuestionEndpoint::Probe probe;
        uint16_t port = server.port();
        probe.seed = [port] {
            return std::optional(AntigravityQuestionEndpoint::Seed{4242, 4000, Date::fromUnix(1'700'000'000), "/opt/ls",
                                                                   port, token, AntigravityTokenSource::argument,
                                                                   "1.2.3"});
        };
        probe.isCurrent = [](const AntigravityQuestionEndpoint::Identity&) { return true; };
        endpoint = AntigravityQuestionEndpoint::create(app, probe, AntigravityQuestionEndpoint::Timing{});

        AntigravitySource::Options options(agyHome.path());
        options.pollInterval = 0.05;
        options.now = clock.reader();
        options.isRunning = [] { return true; };
        std::weak_ptr<AntigravityQuestionEndpoint> weak = endpoint;
        options.questionTransport = [weak]() -> std::optional<AntigravityQuestionTransport> {
            auto self = weak.lock();
            auto found = self ? self->resolve() : std::nullopt;
            if (!found) return std::nullopt;
            return self->questionTransport(*found);
        };
        auto env = environment();
        env.sourceFactories[AgentKind::antigravity] = AntigravityTrackerSource::factory(options);
        make(std::move(env));
        tracker->setApprovalAgents({AgentKind::antigravity});
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::antigravity};
        auto started = tracker->start(config);
        ASSERT_TRUE(started) << started.error().description();
    }
    void TearDown() override {
        release();
        endpoint.reset();
    }

    TempFolder agyHome{"agy"};
    std::unique_ptr<SummariesDatabase> db;
    FakeLanguageServer server{token};
    AntigravityApplication app{AntigravityApplication::Settings{}};
    std::shared_ptr<AntigravityQuestionEndpoint> endpoint;
};

TEST_F(AntigravityTrackerEndToEnd, TheChosenAnswerReachesTheLanguageServer) {
    std::optional<PendingQuestionInfo> question;
    ASSERT_TRUE(recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
        const auto* s = findSession(list, conversationA);
        if (!s || !s->pendingQuestion || !s->pendingQuestion->requestID) return false;
        question = s->pendingQuestion;
        return s->activity == SessionActivity::waitingQuestion;
    }));
    EXPECT_EQ(question->questions[0].text, "Which way?");

    std::promise<QuestionAnswerOutcome> outcome;
    tracker->answerQuestion(*question->requestID, *question->digest, {{1}},
                            [&](QuestionAnswerOutcome o) { outcome.set_value(o); });
    EXPECT_EQ(outcome.get_future().get(), QuestionAnswerOutcome::sent);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/exa.language_server_pb.LanguageServerService/HandleCascadeUserInteraction");
    EXPECT_EQ(requests[0].csrf, token);
    std::string expected =
        R"({"cascadeId":")" + conversationA +
        R"(","interaction":{"askQuestion":{"cancelled":false,"responses":[{"isMultiSelect":false,"options":[{"id":"opt-a","text":"Left"},{"id":"opt-b","text":"Right"}],"question":"Which way?","selectedOptionIds":["opt-b"],"skipped":false,"writeInResponse":""}]},"stepIndex":7,"trajectoryId":")" +
        trajectory + R"("}})";
    EXPECT_EQ(requests[0].body, expected);

    ASSERT_TRUE(recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
        const auto* s = findSession(list, conversationA);
        return s && s->pendingQuestion && !s->pendingQuestion->requestID;
    })) << "an answered question is shown without its id";
}

TEST_F(AntigravityTrackerEndToEnd, AnswersStayOffWhenTheKeypadDoesNotAnswerAntigravity) {
    tracker->setApprovalAgents({});
    ASSERT_TRUE(recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
        const auto* s = findSession(list, conversationA);
        return s && s->pendingQuestion && !s->pendingQuestion->requestID;
    }));
    std::promise<QuestionAnswerOutcome> outcome;
    tracker->answerQuestion("antigravity:" + conversationA, "d", {{0}},
                            [&](QuestionAnswerOutcome o) { outcome.set_value(o); });
    EXPECT_EQ(outcome.get_future().get(), QuestionAnswerOutcome::disabled);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vazadar::testing
