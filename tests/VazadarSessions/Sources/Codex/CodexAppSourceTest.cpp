// The Codex source on a temp Codex home: rollouts written, appended, replaced and deleted
// while it runs, the state database and side files, hooks and the turns that ran without them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppSource.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/ValueRecorder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {

struct CodexAppSourceTestAccess {
    static std::map<std::string, CodexRolloutTail> tails(CodexAppSource& s) {
        return s.queue_->sync([&] { return s.tails_; });
    }
    static std::vector<std::string> threadIDs(CodexAppSource& s) {
        return s.queue_->sync([&] {
            std::vector<std::string> ids;
            for (const auto& [id, _] : s.threads_) ids.push_back(id);
            return ids;
        });
    }
    static size_t pendingHooks(CodexAppSource& s) {
        return s.queue_->sync([&] { return s.pendingHooks_.size(); });
    }
    static size_t dormant(CodexAppSource& s) {
        return s.queue_->sync([&] { return s.dormant_.size(); });
    }
};

namespace {

using testing::TempFolder;
using Access = CodexAppSourceTestAccess;

const double start = 1749988800;  // 2025-06-15T12:00:00Z
const std::string idA = "0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
const std::string idB = "0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5c";

std::string stamp(double unix) {
    auto seconds = static_cast<int64_t>(unix);
    CivilTime c = CivilTime::of(Date::fromUnix(static_cast<double>(seconds)), TimeZone::utc());
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", c.year, c.month, c.day, c.hour, c.minute, c.second,
                       static_cast<int>((unix - seconds) * 1000));
}

std::string line(double at, const std::string& type, const std::string& payload) {
    return fmt::format(R"({{"timestamp":"{}","type":"{}","payload":{}}})", stamp(at), type, payload) + "\n";
}

std::string meta(double at, const std::string& id, const std::string& source = "cli") {
    return line(at, "session_meta", fmt::format(R"({{"id":"{}","cwd":"/work/p","source":"{}"}})", id, source));
}

std::string event(double at, const std::string& type, const std::string& turn, const std::string& extra = "") {
    return line(at, "event_msg", fmt::format(R"({{"type":"{}","turn_id":"{}"{}}})", type, turn, extra));
}

class CodexAppSourceTest : public ::testing::Test {
protected:
    CodexAppSourceTest() : clock(Date::fromUnix(start)) {}

    CodexAppSource::Options options() {
        CodexAppSource::Options o;
        o.home = home.path();
        o.pollInterval = 0.02;
        o.storeInterval = 0.05;
        o.hookDrainDelay = 0.05;
        o.fsEventsLatency = 0.01;
        o.timeZone = TimeZone::utc();
        o.now = clock.reader();
        o.uptime = [] { return monotonicSeconds(); };
        o.engineStatus = [] { return CodexEngineStatus::notRunning(); };
        o.labelPrefix = "test.vazadar";
        return o;
    }
    void make(CodexAppSource::Options o) {
        source = CodexAppSource::create(std::move(o), [this](const CodexAppSource::Output& out) { outputs.record(out); });
    }
    void TearDown() override {
        if (source) source->stop();
        source.reset();
    }
    std::filesystem::path rollout(const std::string& id, const std::string& time = "12-00-00") {
        return home / "sessions/2025/06/15" / ("rollout-2025-06-15T" + time + "-" + id + ".jsonl");
    }
    // The shown state of a thread in the last output, when shown.
    bool waitForThread(const std::string& id, const std::function<bool(const CodexThreadState&)>& predicate) {
        return outputs.waitForLast([&](const CodexAppSource::Output& out) {
            for (const auto& t : out.threads)
                if (t.id == id) return predicate(t);
            return false;
        });
    }
    bool waitForGone(const std::string& id) {
        return outputs.waitForLast([&](const CodexAppSource::Output& out) {
            return std::none_of(out.threads.begin(), out.threads.end(), [&](const auto& t) { return t.id == id; });
        });
    }
    HookEvent hook(const std::string& name, const std::string& id, const std::string& payload = "{}") {
        HookEvent e;
        e.name = HookEventName(name);
        e.sessionID = id;
        e.host = "local";
        e.agent = AgentKind::codex;
        e.receivedAt = clock.now();
        e.payload = *JSONValue::decode(payload);
        return e;
    }

    TempFolder home{"cxh"};
    testing::ManualClock clock;
    testing::ValueRecorder<CodexAppSource::Output> outputs;
    std::shared_ptr<CodexAppSource> source;
};

TEST_F(CodexAppSourceTest, FollowsARolloutAsItGrows) {
    testing::writeFile(rollout(idA), meta(start - 5, idA) + event(start - 4, "task_started", "t1"));
    testing::writeFile(home / "session_index.jsonl", R"({"id":")" + idA + R"(","thread_name":"Fix the build"})" "\n");
    make(options());
    source->start();
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.turnOpen && t.indexName == "Fix the build"; }));
    EXPECT_EQ(outputs.all().back().threads.front().title(), "Fix the build");

    testing::appendFile(rollout(idA), line(start - 3, "response_item",
                                           R"({"type":"function_call","name":"exec_command","call_id":"c1"})"));
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.openTools.size() == 1 && t.openTools[0].label == "Running"; }));
    // A line written in two pieces is decoded once, whole.
    std::string done = event(start - 1, "task_complete", "t1", R"(,"last_agent_message":"All green")");
    testing::appendFile(rollout(idA), done.substr(0, 20));
    testing::appendFile(rollout(idA), done.substr(20));
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return !t.turnOpen && t.doneAt && t.message == "All green"; }));
    EXPECT_EQ(source->workCounts().processedRecords, 3);

    source->clearDone(idA);
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return !t.doneAt; }));
}

TEST_F(CodexAppSourceTest, ReplacedTruncatedAndVanishedFiles) {
    testing::writeFile(rollout(idA), meta(start - 5, idA) + event(start - 4, "task_started", "t1"));
    make(options());
    source->start();
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.turnOpen; }));
    // Replaced under the same path (a new inode): read again from scratch.
    auto replacement = home / "replacement";
    testing::writeFile(replacement, meta(start - 5, idA) + event(start - 4, "task_started", "t2") +
                                        event(start - 3, "turn_aborted", "t2"));
    std::filesystem::rename(replacement, rollout(idA));
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return !t.turnOpen && t.interrupted && t.turns == std::vector<std::string>{"t2"}; }));
    std::filesystem::remove(rollout(idA));
    ASSERT_TRUE(waitForGone(idA));
    EXPECT_TRUE(Access::tails(*source).empty());
}

TEST_F(CodexAppSourceTest, ALaterRolloutOfTheSameThreadTakesOver) {
    testing::writeFile(rollout(idA, "11-00-00"), meta(start - 50, idA) + event(start - 40, "task_started", "t1"));
    make(options());
    source->start();
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.turnID == "t1"; }));
    testing::writeFile(rollout(idA, "11-30-00"), meta(start - 5, idA) + event(start - 4, "task_started", "t9"));
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.turnID == "t9"; }));
    // The earlier file turned secondary: what it gains is skipped.
    testing::appendFile(rollout(idA, "11-00-00"), event(start - 2, "task_complete", "t1"));
    testing::appendFile(rollout(idA, "11-30-00"), event(start - 1, "task_started", "t10"));
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.turnID == "t10" && t.turnOpen; }));
    auto tails = Access::tails(*source);
    EXPECT_TRUE(tails.at(rollout(idA, "11-00-00").string()).secondary);
    EXPECT_FALSE(tails.at(rollout(idA, "11-30-00").string()).secondary);
}

TEST_F(CodexAppSourceTest, ClassificationDatabaseNamesAndImports) {
    testing::writeFile(rollout(idA), meta(start - 5, idA, "vscode"));
    testing::writeFile(rollout(idB), meta(start - 5, idB, "mcp"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((home / "state_5.sqlite").c_str(), &db), SQLITE_OK);
        std::string sql = "CREATE TABLE threads (id TEXT, name TEXT, originator TEXT, source TEXT, archived INTEGER, updated_at "
                          "INTEGER); INSERT INTO threads VALUES ('" + idA + "', 'Named in the database', 'Codex Desktop', "
                          "'vscode', 0, " + std::to_string(static_cast<int64_t>(start - 5)) + ");";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto o = options();
    o.engineStatus = [] { return CodexEngineStatus{true, std::nullopt}; };
    make(o);
    source->start();
    // The originator from the database row makes the desktop thread first-party; the "mcp"
    // thread is not followed.
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.title() == "Named in the database"; }));
    EXPECT_EQ(Access::threadIDs(*source), std::vector<std::string>{idA});
    // An imported thread is ignored.
    testing::writeFile(home / "external_agent_session_imports.json", R"({"records":[{"imported_thread_id":")" + idA + R"("}]})");
    ASSERT_TRUE(waitForGone(idA));
}

TEST_F(CodexAppSourceTest, HooksWaitForTheirRolloutAndUnhookedTurnsAreReported) {
    auto o = options();
    o.hooksInstalled = true;
    make(o);
    source->start();
    ASSERT_TRUE(outputs.waitForCount(1));
    // A hook of a thread not known yet waits for the discovery of its rollout.
    source->receiveHook(hook("UserPromptSubmit", idA, R"({"turn_id":"t1"})"));
    testing::writeFile(rollout(idA), meta(start - 5, idA));
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.turnOpen && t.lastPromptHookAt; }));

    // A turn the rollout starts now without its prompt hook: reported 3 s later.
    testing::writeFile(rollout(idB), meta(start - 1, idB) + event(start, "task_started", "u1"));
    ASSERT_TRUE(waitForThread(idB, [](const auto& t) { return t.hookCheckAt.has_value(); }));
    EXPECT_FALSE(outputs.all().back().unhookedTurnSince);
    clock.advance(3);
    ASSERT_TRUE(outputs.waitForLast([](const auto& out) { return out.unhookedTurnSince == Date::fromUnix(start); }));
    ASSERT_TRUE(waitForThread(idB, [](const auto& t) { return t.missedPromptHook && !t.hookCheckAt; }));
    source->receiveHook(hook("UserPromptSubmit", idB, R"({"turn_id":"u2"})"));
    ASSERT_TRUE(outputs.waitForLast([](const auto& out) { return !out.unhookedTurnSince; }));
    source->setHooksInstalled(false);
    ASSERT_TRUE(waitForThread(idB, [](const auto& t) { return !t.missedPromptHook; }));
}

TEST_F(CodexAppSourceTest, StaleThreadsArePrunedUnlessWorking) {
    testing::writeFile(rollout(idA), meta(start - 5, idA) + event(start - 4, "task_started", "t1"));
    testing::writeFile(rollout(idB), meta(start - 5, idB));
    make(options());
    source->start();
    ASSERT_TRUE(waitForThread(idB, [](const auto&) { return true; }));
    clock.advance(43200);
    // The idle thread goes; the one with an open turn stays.
    ASSERT_TRUE(waitForGone(idB));
    ASSERT_TRUE(testing::waitFor([&] { return Access::threadIDs(*source) == std::vector<std::string>{idA}; }));
    EXPECT_EQ(Access::dormant(*source), 1u);
    source->stop();
    source->start();
    ASSERT_TRUE(outputs.waitForLast([](const auto& out) { return out.threads.empty(); }));
}

TEST(CodexAppSourceOptionsTest, HomeFromTheEnvironmentUsedUnchanged) {
    struct Case {
        std::optional<std::string> value;
        std::filesystem::path home;
    };
    const Case cases[] = {{std::nullopt, AppPaths::home() / ".codex"},
                          {"", AppPaths::home() / ".codex"},
                          {"/tmp/cx", "/tmp/cx"},
                          {"~/codex", "~/codex"},
                          {"relative/home", "relative/home"}};
    for (const auto& c : cases) {
        testing::ScopedEnvironment environment("CODEX_HOME", c.value);
        EXPECT_EQ(CodexAppSource::Options::defaultHome(), c.home) << c.value.value_or("(unset)");
    }
    auto defaults = CodexAppSource::Options::makeDefault();
    EXPECT_EQ(defaults.recencyWindow, 43200);
    EXPECT_EQ(defaults.maxThreads, 8);
    EXPECT_EQ(defaults.maxTrackedFiles, 96u);
    EXPECT_EQ(defaults.maxLineBytes, 8u * 1024 * 1024);
    EXPECT_EQ(defaults.fsEventsLatency, 0.05);
    EXPECT_TRUE(defaults.engineStatus && defaults.now && defaults.uptime);
}

TEST_F(CodexAppSourceTest, HooksOfUnknownThreadsWaitAtMostSixtyFour) {
    auto o = options();
    o.hookDrainDelay = 0.2;
    make(o);
    source->start();
    ASSERT_TRUE(outputs.waitForCount(1));
    for (int i = 0; i < 70; ++i) source->receiveHook(hook("Stop", "unknown-" + std::to_string(i)));
    EXPECT_EQ(Access::pendingHooks(*source), CodexAppSource::pendingHookLimit);
    // Still undecided after the drain: dropped, never queued again.
    ASSERT_TRUE(testing::waitFor([&] { return Access::pendingHooks(*source) == 0; }));
    EXPECT_TRUE(Access::threadIDs(*source).empty());
}

TEST_F(CodexAppSourceTest, NativelyLoadedThreadsAreFollowedWhateverTheirClient) {
    testing::writeFile(rollout(idA), meta(start - 5, idA, "mcp") + event(start - 4, "task_started", "t1"));
    make(options());
    source->start();
    ASSERT_TRUE(testing::waitFor([&] { return Access::tails(*source).size() == 1; }));
    EXPECT_TRUE(Access::threadIDs(*source).empty());
    source->setNativeLoadedThreadIDs({idA});
    ASSERT_TRUE(waitForThread(idA, [](const auto& t) { return t.nativeEngineRunning && t.nativeEngineObserved && t.turnOpen; }));
    source->setNativeWaitingThreadIDs({idA});
    size_t published = outputs.count();
    source->setNativeWaitingThreadIDs({idA});
    source->setNativeLoadedThreadIDs({idA});
    // The source's queue runs requests in order: once a later request ran, so did the repeats.
    source->workCounts();
    EXPECT_EQ(outputs.count(), published);
}

TEST_F(CodexAppSourceTest, TooManyFilesEvictTheLeastRecentIdleTail) {
    testing::writeFile(rollout(idA), meta(start - 50, idA));
    testing::writeFile(rollout(idB), meta(start - 5, idB) + event(start - 4, "task_started", "t1"));
    auto o = options();
    o.maxTrackedFiles = 1;
    make(o);
    source->start();
    ASSERT_TRUE(testing::waitFor([&] { return Access::tails(*source).size() == 1 && Access::threadIDs(*source).size() == 1; }));
}

}  // namespace
}  // namespace vazadar
