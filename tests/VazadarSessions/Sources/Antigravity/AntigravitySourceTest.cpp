#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "tests/support/TempFolder.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySource.hpp"

namespace vazadar {

struct AntigravitySourceTestAccess {
    static void poll(AntigravitySource& source) {
        source.queue().sync([&] { source.poll(); });
    }
};

namespace {

using namespace antigravity_test;
using testing::TempFolder;

std::string uuid(int n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-0000-4000-8000-000000000000", n);
    return buffer;
}

// A language server stand-in: records what was sent and replies when told.
struct FakeTransports {
    std::mutex lock;
    std::string owner = std::string(64, 'a');
    bool current = true;
    bool acceptAnswers = true;
    std::vector<std::string> sentBodies;
    std::vector<std::pair<std::string, int64_t>> reads;
    std::vector<std::function<void(std::optional<std::string>)>> pendingReads;

    AntigravityQuestionTransport question() {
        AntigravityQuestionTransport t;
        t.owner = owner;
        t.validatedAtLookup = true;
        t.isCurrent = [this] { return current; };
        t.send = [this](std::string body, std::function<void(bool)> done) {
            bool accept;
            {
                std::lock_guard guard(lock);
                sentBodies.push_back(body);
                accept = acceptAnswers;
            }
            done(accept);
        };
        return t;
    }
    AntigravityTextTransport text() {
        AntigravityTextTransport t;
        t.owner = owner;
        t.validatedAtLookup = true;
        t.isCurrent = [this] { return current; };
        t.readSteps = [this](std::string id, int64_t offset, std::function<void(std::optional<std::string>)> done) {
            std::lock_guard guard(lock);
            reads.emplace_back(id, offset);
            pendingReads.push_back(std::move(done));
        };
        return t;
    }
};

std::string stepsReply(const std::string& text, const std::string& status = "CORTEX_STEP_STATUS_DONE") {
    return R"({"steps":[{"type":"CORTEX_STEP_TYPE_PLANNER_RESPONSE","status":")" + status +
           R"(","plannerResponse":{"response":")" + text + R"(","messageId":"m1"}}]})";
}

class AntigravitySourceTest : public ::testing::Test {
protected:
    void SetUp() override { db = std::make_unique<SummariesDatabase>(folder / "conversation_summaries.db"); }
    void TearDown() override {
        if (source) source->stop();
    }

    void start(int64_t maxSessions = 8) {
        AntigravitySource::Options options(folder.path());
        options.pollInterval = 3600;
        options.maxSessions = maxSessions;
        options.now = [this] {
            std::lock_guard guard(clockLock);
            return now;
        };
        options.isRunning = [this] { return running.load(); };
        options.questionTransport = [this] { return std::optional(transports.question()); };
        options.textTransport = [this] { return std::optional(transports.text()); };
        source = AntigravitySource::create(options, [this](const AntigravitySource::Output& output) {
            std::lock_guard guard(outputLock);
            outputs.push_back(output);
        });
        source->start();
        source->queue().sync([] {});
    }
    void poll() { AntigravitySourceTestAccess::poll(*source); }
    void advance(double seconds) {
        std::lock_guard guard(clockLock);
        now = now.addingTimeInterval(seconds);
    }
    std::vector<SessionSnapshot> sessions() {
        source->queue().sync([] {});
        std::lock_guard guard(outputLock);
        return outputs.empty() ? std::vector<SessionSnapshot>{} : outputs.back().sessions;
    }
    size_t outputCount() {
        source->queue().sync([] {});
        std::lock_guard guard(outputLock);
        return outputs.size();
    }
    std::optional<SessionSnapshot> session(const std::string& id) {
        for (auto& s : sessions())
            if (s.id == id) return s;
        return std::nullopt;
    }
    void update(const std::string& id, const std::string& assignments) {
        db->exec("UPDATE conversation_summaries SET " + assignments + " WHERE conversation_id = '" + id + "'");
    }
    QuestionAnswerOutcome answer(const std::string& requestID, std::vector<std::vector<int>> answers,
                                 const std::string& digest) {
        std::promise<QuestionAnswerOutcome> promise;
        source->answer(requestID, std::move(answers), digest,
                       [&promise](QuestionAnswerOutcome outcome) { promise.set_value(outcome); });
        return promise.get_future().get();
    }
    void deliverReads(const std::optional<std::string>& reply) {
        std::vector<std::function<void(std::optional<std::string>)>> pending;
        {
            std::lock_guard guard(transports.lock);
            pending.swap(transports.pendingReads);
        }
        for (auto& done : pending) done(reply);
        source->queue().sync([] {});
    }

    TempFolder folder{"agy"};
    std::unique_ptr<SummariesDatabase> db;
    std::mutex clockLock;
    Date now = Date::fromUnix(1'797'505'300);  // 100 s after 11:00Z
    std::atomic<bool> running{true};
    FakeTransports transports;
    std::shared_ptr<AntigravitySource> source;
    std::mutex outputLock;
    std::vector<AntigravitySource::Output> outputs;
};

TEST_F(AntigravitySourceTest, EmptyDatabasePublishesOnceThenOnlyOnChange) {
    start();
    EXPECT_EQ(outputCount(), 1u);
    EXPECT_TRUE(sessions().empty());
    poll();
    EXPECT_EQ(outputCount(), 1u);
    db->insert(Row{.id = uuid(1), .modified = "2026-12-17T11:00:00Z"});
    poll();
    EXPECT_EQ(outputCount(), 2u);
    auto s = session(uuid(1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->agent, AgentKind::antigravity);
    EXPECT_EQ(s->host, "local");
    EXPECT_EQ(s->entrypoint, std::optional<std::string>("antigravity-desktop"));
    EXPECT_EQ(s->activity, SessionActivity::idle);
    EXPECT_EQ(s->activitySince, Date::fromUnix(1'797'505'200));
}

TEST_F(AntigravitySourceTest, ActivityFromStatus) {
    struct Case {
        std::string status;
        int notFullyIdle;
        bool waiting;
        bool metadataValid;
        SessionActivity expected;
        std::optional<std::string> detail;
    } cases[] = {
        {"CASCADE_RUN_STATUS_RUNNING", 1, false, true, SessionActivity::thinking, std::nullopt},
        {"CASCADE_RUN_STATUS_IDLE", 1, false, true, SessionActivity::thinking, std::nullopt},
        {"CASCADE_RUN_STATUS_IDLE", 0, false, true, SessionActivity::idle, std::nullopt},
        {"", 0, false, true, SessionActivity::offline, std::nullopt},
        {"CASCADE_RUN_STATUS_RUNNING", 1, true, true, SessionActivity::waitingQuestion, "Waiting in Antigravity"},
        {"OTHER", 1, true, true, SessionActivity::offline, std::nullopt},
        {"CASCADE_RUN_STATUS_RUNNING", 1, false, false, SessionActivity::offline, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        Row row{.id = uuid(++n), .status = c.status, .modified = "2026-12-17T11:00:00Z", .notFullyIdle = c.notFullyIdle};
        if (c.waiting) row.summary = Proto().bytes(8, "x").data();
        if (!c.metadataValid) row.summary = std::nullopt;
        row.stepCount = std::nullopt;  // no text reads
        db->insert(row);
    }
    start(20);
    n = 0;
    for (const auto& c : cases) {
        auto s = session(uuid(++n));
        ASSERT_TRUE(s) << n;
        EXPECT_EQ(s->activity, c.expected) << n;
        EXPECT_EQ(s->statusDetail, c.detail) << n;
    }
    running = false;
    poll();
    for (const auto& s : sessions()) EXPECT_EQ(s.activity, SessionActivity::offline);
}

TEST_F(AntigravitySourceTest, TurnEndIsDoneUntilAcknowledgedOrDecayed) {
    db->insert(Row{.id = uuid(1), .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                   .notFullyIdle = 1, .stepCount = std::nullopt});
    start();
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::thinking);
    update(uuid(1), "status = 'CASCADE_RUN_STATUS_IDLE', not_fully_idle = 0");
    poll();
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::done);
    advance(179);
    poll();
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::done);
    advance(1);
    poll();
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::idle);

    update(uuid(1), "status = 'CASCADE_RUN_STATUS_RUNNING', not_fully_idle = 1, last_user_input_time = '2026-12-17T11:04:00Z'");
    poll();
    update(uuid(1), "status = 'CASCADE_RUN_STATUS_IDLE', not_fully_idle = 0");
    poll();
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::done);
    source->acknowledge(uuid(1));
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::idle);
}

TEST_F(AntigravitySourceTest, SelectionKeepsLiveSessionsBeyondTheLimit) {
    for (int i = 1; i <= 10; ++i)
        db->insert(Row{.id = uuid(i), .modified = "2026-12-17T10:" + std::to_string(10 + i) + ":00Z"});
    db->insert(Row{.id = uuid(11), .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2020-01-01T00:00:00Z",
                   .notFullyIdle = 1, .stepCount = std::nullopt});
    db->insert(Row{.id = uuid(12), .modified = "2026-12-16T10:00:00Z"});  // over 12 hours old
    start();
    auto list = sessions();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list.front().id, uuid(10));
    EXPECT_EQ(list[7].id, uuid(3));
    EXPECT_EQ(list.back().id, uuid(11));
}

TEST_F(AntigravitySourceTest, EqualTimesPutTheLargerIDFirst) {
    db->insert(Row{.id = uuid(1), .modified = "2026-12-17T11:00:00Z"});
    db->insert(Row{.id = uuid(2), .modified = "2026-12-17T11:00:00Z"});
    start();
    auto list = sessions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, uuid(2));
}

TEST_F(AntigravitySourceTest, HookEventsShowTheToolInUse) {
    db->insert(Row{.id = uuid(1), .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                   .userInput = "2026-12-17T11:00:00Z", .notFullyIdle = 1, .stepCount = std::nullopt});
    start();
    HookEvent event;
    event.name = HookEventName::preToolUse;
    event.sessionID = uuid(1);
    event.host = "local";
    event.agent = AgentKind::antigravity;
    event.receivedAt = now;
    event.payload = JSONValue::Object{{"session_id", uuid(1)},   {"tool_name", "run_command"},
                                      {"tool_label", "run_command"}, {"tool_use_id", "4"},
                                      {"model", "gemini-3"}};
    source->receiveHookEvent(event);
    auto s = session(uuid(1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->activity, SessionActivity::tool);
    EXPECT_EQ(s->toolLabel, std::optional<std::string>("run_command"));
    EXPECT_EQ(s->model, std::optional<std::string>("gemini-3"));
    EXPECT_TRUE(s->receivesHooks);

    HookEvent older = event;
    older.receivedAt = now.addingTimeInterval(-5);
    older.payload = JSONValue::Object{{"session_id", uuid(1)}, {"model", "other"}};
    source->receiveHookEvent(older);
    EXPECT_EQ(session(uuid(1))->model, std::optional<std::string>("gemini-3")) << "older event dropped";

    advance(31);
    poll();
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::thinking);

    HookEvent stranger = event;
    stranger.sessionID = uuid(9);
    stranger.receivedAt = now;
    source->receiveHookEvent(stranger);
    EXPECT_FALSE(session(uuid(9)));
}

TEST_F(AntigravitySourceTest, AnswersAQuestionOnce) {
    db->insert(Row{.id = conversationA, .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                   .notFullyIdle = 1, .stepCount = std::nullopt, .summary = questionSummary()});
    start();
    auto s = session(conversationA);
    ASSERT_TRUE(s && s->pendingQuestion);
    EXPECT_FALSE(s->pendingQuestion->requestID) << "answers are not enabled yet";
    EXPECT_EQ(answer("antigravity:x", {{0}}, "d"), QuestionAnswerOutcome::disabled);

    source->setAnswersEnabled(true);
    s = session(conversationA);
    ASSERT_TRUE(s->pendingQuestion->requestID);
    std::string requestID = *s->pendingQuestion->requestID;
    std::string digest = *s->pendingQuestion->digest;
    EXPECT_EQ(requestID, "antigravity:" + conversationA + ":" + trajectory + ":7:" + execution + ":" + transports.owner);
    EXPECT_EQ(s->pendingQuestion->maxAgeSeconds, 600);
    EXPECT_EQ(s->pendingQuestion->requestedAt, now);

    EXPECT_EQ(answer(requestID, {{0}}, "other digest"), QuestionAnswerOutcome::stale);
    EXPECT_EQ(answer(requestID + "x", {{0}}, digest), QuestionAnswerOutcome::unknownRequest);
    EXPECT_EQ(answer(requestID, {{0, 1}}, digest), QuestionAnswerOutcome::invalid);
    advance(600);
    EXPECT_EQ(answer(requestID, {{1}}, digest), QuestionAnswerOutcome::sent);
    ASSERT_EQ(transports.sentBodies.size(), 1u);
    EXPECT_NE(transports.sentBodies[0].find(R"("selectedOptionIds":["opt-b"])"), std::string::npos);
    EXPECT_EQ(answer(requestID, {{1}}, digest), QuestionAnswerOutcome::unknownRequest);
    EXPECT_FALSE(session(conversationA)->pendingQuestion->requestID) << "published without an id once answered";
}

TEST_F(AntigravitySourceTest, RefusedAndExpiredAnswers) {
    db->insert(Row{.id = conversationA, .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                   .notFullyIdle = 1, .stepCount = std::nullopt, .summary = questionSummary()});
    transports.acceptAnswers = false;
    start();
    source->setAnswersEnabled(true);
    auto q = *session(conversationA)->pendingQuestion;
    EXPECT_EQ(answer(*q.requestID, {{0}}, *q.digest), QuestionAnswerOutcome::unknownRequest) << "server refused";
    EXPECT_EQ(answer(*q.requestID, {{0}}, *q.digest), QuestionAnswerOutcome::unknownRequest) << "id spent";

    // A question seen more than 600 s ago is expired; an owner change makes old ids unknown.
    db->exec("DELETE FROM conversation_summaries");
    db->insert(Row{.id = conversationA, .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                   .notFullyIdle = 1, .stepCount = std::nullopt,
                   .summary = questionSummary(SummaryShape{.stepIndex = 8})});
    poll();
    q = *session(conversationA)->pendingQuestion;
    advance(601);
    EXPECT_EQ(answer(*q.requestID, {{0}}, *q.digest), QuestionAnswerOutcome::expired);
    transports.owner = std::string(64, 'b');
    EXPECT_EQ(answer(*q.requestID, {{0}}, *q.digest), QuestionAnswerOutcome::unknownRequest);
    update(conversationA, "not_fully_idle = 0");
    poll();
    EXPECT_FALSE(session(conversationA)->pendingQuestion->requestID);
}

TEST_F(AntigravitySourceTest, StreamsTheAssistantText) {
    db->insert(Row{.id = uuid(1), .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                   .notFullyIdle = 1, .stepCount = 100, .lastUserInputStepIndex = 10});
    start();
    ASSERT_EQ(transports.reads.size(), 1u);
    EXPECT_EQ(transports.reads[0], (std::pair<std::string, int64_t>{uuid(1), 68}));
    deliverReads(stepsReply("Working on it", "CORTEX_STEP_STATUS_RUNNING"));
    auto s = session(uuid(1));
    EXPECT_EQ(s->activity, SessionActivity::streaming);
    EXPECT_EQ(s->messageText, std::optional<std::string>("Working on it"));
    EXPECT_EQ(s->messageID, std::optional<std::string>(uuid(1) + ":68:m1"));

    advance(1);
    poll();
    deliverReads(stepsReply("Working on it"));
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::streaming) << "within 1.5 s of the change";
    advance(2);
    poll();
    deliverReads(stepsReply("Working on it"));
    EXPECT_EQ(session(uuid(1))->activity, SessionActivity::thinking);
    EXPECT_EQ(session(uuid(1))->messageText, std::optional<std::string>("Working on it"));

    transports.owner = std::string(64, 'c');
    advance(1);
    poll();
    EXPECT_FALSE(session(uuid(1))->messageText) << "texts of the old server are dropped";
}

TEST_F(AntigravitySourceTest, AtMostFourReadsAtOnce) {
    for (int i = 1; i <= 6; ++i)
        db->insert(Row{.id = uuid(i), .status = "CASCADE_RUN_STATUS_RUNNING", .modified = "2026-12-17T11:00:00Z",
                       .notFullyIdle = 1});
    start();
    EXPECT_EQ(transports.reads.size(), 4u);
    deliverReads(stepsReply("x"));
    advance(1);
    poll();
    EXPECT_EQ(transports.reads.size(), 8u);
    EXPECT_EQ(transports.reads[4].first, uuid(5)) << "least recently read first";
}

TEST_F(AntigravitySourceTest, StopThenStartPublishesAgain) {
    db->insert(Row{.id = uuid(1), .modified = "2026-12-17T11:00:00Z"});
    start();
    EXPECT_EQ(outputCount(), 1u);
    source->stop();
    EXPECT_EQ(answer("antigravity:x", {{0}}, "d"), QuestionAnswerOutcome::disabled);
    source->start();
    EXPECT_EQ(outputCount(), 2u);
    EXPECT_EQ(sessions().size(), 1u);
}

}  // namespace
}  // namespace vazadar
