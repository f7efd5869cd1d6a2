#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeSource.hpp"
#include "tests/VazadarSessions/Sources/ZCode/ZCodeDatabases.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {

struct ZCodeSourceTestAccess {
    static void poll(ZCodeSource& source) { source.queue()->sync([&] { source.poll(); }); }
    static void refresh(ZCodeSource& source) { source.queue()->sync([&] { source.refreshTick(); }); }
};

namespace {

using testing::createCommandLineTables;
using testing::createTasksTable;
using testing::ManualClock;
using testing::q;
using testing::TempFolder;
using testing::ZCodeDatabase;

const Date t0 = Date(800000000);

std::string millis(Date date) { return std::to_string(static_cast<int64_t>(date.timeIntervalSince1970() * 1000)); }

class ZCodeSourceTest : public ::testing::Test {
protected:
    TempFolder root{"zsrc"};
    ManualClock clock{t0};
    std::mutex lock;
    ZCodeEngineStatus engine{true, t0.addingTimeInterval(-3600)};
    std::vector<ZCodeSource::Output> outputs;
    std::shared_ptr<ZCodeSource> source;
    std::unique_ptr<ZCodeDatabase> index;
    std::unique_ptr<ZCodeDatabase> cli;

    ZCodeSource::Options options() {
        ZCodeSource::Options o;
        o.root = root.path();
        o.pollInterval = 1e6;
        o.refreshInterval = 1e6;
        o.useFSEvents = false;
        o.deniedDirectories = {"/home/u/.zcode-bots/"};
        o.engineStatus = [this] {
            std::lock_guard guard(lock);
            return engine;
        };
        o.now = clock.reader();
        return o;
    }

    void start(ZCodeSource::Options o) {
        source = ZCodeSource::create(std::move(o), [this](const ZCodeSource::Output& output) {
            std::lock_guard guard(lock);
            outputs.push_back(output);
        });
        source->start();
        sync();
    }
    void start() { start(options()); }
    // Work the source's queue is running may hold it past the fixture: stop it first.
    void TearDown() override {
        if (source) source->stop();
    }
    void sync() { source->queue()->sync([] {}); }
    void setEngine(ZCodeEngineStatus status) {
        std::lock_guard guard(lock);
        engine = status;
    }
    size_t publications() {
        std::lock_guard guard(lock);
        return outputs.size();
    }
    ZCodeSource::Output last() {
        std::lock_guard guard(lock);
        return outputs.empty() ? ZCodeSource::Output{} : outputs.back();
    }
    std::vector<std::string> shownIDs() {
        std::vector<std::string> ids;
        for (const auto& task : last().tasks) ids.push_back(task.id);
        return ids;
    }

    ZCodeDatabase& tasks() {
        if (!index) {
            index = std::make_unique<ZCodeDatabase>(root.path() / "v2" / "tasks-index.sqlite");
            createTasksTable(*index);
        }
        return *index;
    }
    ZCodeDatabase& sessions() {
        if (!cli) {
            cli = std::make_unique<ZCodeDatabase>(root.path() / "cli" / "db" / "db.sqlite");
            createCommandLineTables(*cli);
        }
        return *cli;
    }
    void task(const std::string& id, Date updated, const std::string& extra = "") {
        std::string columns = "task_id, updated_at";
        std::string values = q(id) + ", " + millis(updated);
        if (!extra.empty()) {
            auto eq = extra.find('=');
            columns += ", " + extra.substr(0, eq);
            values += ", " + extra.substr(eq + 1);
        }
        tasks().exec("INSERT INTO tasks (" + columns + ") VALUES (" + values + ")");
    }
    // A session with an open turn started at `turnStart`.
    void openSession(const std::string& id, Date turnStart, const std::string& type = "interactive") {
        sessions().exec("INSERT INTO session (id, task_type, time_updated) VALUES (" + q(id) + ", " + q(type) + ", " +
                        millis(turnStart) + ")");
        sessions().exec("INSERT INTO message VALUES (" + q("m-" + id) + ", " + q(id) + ", " + millis(turnStart) +
                        R"(, '{"role":"user","anchor":{"turnId":"turn-)" + id + R"("}}'))");
    }
    void endTurn(const std::string& id, const std::string& status, Date at) {
        sessions().exec("INSERT INTO turn_usage VALUES (" + q(id) + ", " + q("turn-" + id) + ", " + q(status) + ", " +
                        millis(at) + ", NULL)");
    }
};

TEST_F(ZCodeSourceTest, StartsWithoutARootAndPicksTasksUpOnceItAppears) {
    start();
    ASSERT_EQ(publications(), 1u);
    EXPECT_TRUE(last().tasks.empty());
    EXPECT_EQ(last().engine, engine);
    task("a", t0);
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(shownIDs(), std::vector<std::string>{"a"});
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(publications(), 2u);
}

TEST_F(ZCodeSourceTest, KeepsEightTasksOfEachClassAndEveryRunningOne) {
    for (int i = 0; i < 9; ++i) task("f" + std::to_string(i), t0.addingTimeInterval(-i));
    for (int i = 0; i < 9; ++i) task("b" + std::to_string(i), t0.addingTimeInterval(-100 - i), "cron_automation_id='x'");
    task("stale-running", t0.addingTimeInterval(-2 * 86400), "task_status='running'");
    openSession("stale-running", t0.addingTimeInterval(-60));
    task("stale", t0.addingTimeInterval(-13 * 3600));
    start();
    auto ids = shownIDs();
    int foreground = 0, background = 0;
    for (const auto& id : ids) (id[0] == 'b' ? background : foreground) += 1;
    EXPECT_EQ(background, 8);
    EXPECT_EQ(foreground, 9);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "stale-running"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "f8"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "stale"), 0);
}

TEST_F(ZCodeSourceTest, DeniedRemoteUntrackedAndArchivedTasksAreNeverShown) {
    task("bots", t0, "workspace_path='/home/u/.zcode-bots'");
    task("botsSub", t0, "workspace_path='/home/u/.zcode-bots/x'");
    task("sibling", t0, "workspace_path='/home/u/.zcode-bots2'");
    task("remote", t0, "workspace_key='remote:host'");
    task("untracked", t0);
    task("archived", t0);
    task("noSession", t0);
    task("botDir", t0);
    sessions().exec("INSERT INTO session (id, task_type) VALUES ('untracked', 'workflow_child')");
    sessions().exec("INSERT INTO session (id, time_archived) VALUES ('archived', 1)");
    sessions().exec("INSERT INTO session (id, directory) VALUES ('botDir', '/home/u/.zcode-bots/y')");
    start();
    auto ids = shownIDs();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"noSession", "sibling"}));
}

TEST_F(ZCodeSourceTest, AnOpenTurnOutlivesTheEngineForTheOfflineGrace) {
    task("old", t0.addingTimeInterval(-13 * 3600), "task_status='running'");
    openSession("old", t0.addingTimeInterval(-13 * 3600));
    task("recent", t0.addingTimeInterval(-60));
    openSession("recent", t0.addingTimeInterval(-60));
    setEngine({true, t0.addingTimeInterval(-14 * 3600)});
    start();
    EXPECT_EQ(shownIDs(), (std::vector<std::string>{"recent", "old"}));
    EXPECT_EQ(last().tasks[0].activity(t0, engine, {}).activity, SessionActivity::thinking);

    setEngine(ZCodeEngineStatus::notRunning());
    clock.advance(599);
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(shownIDs(), std::vector<std::string>{"recent"});
    clock.advance(1);
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_TRUE(shownIDs().empty());

    // A new engine: the old turn predates it and only stays while recent.
    setEngine({true, t0.addingTimeInterval(700)});
    clock.advance(200);
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(shownIDs(), std::vector<std::string>{"recent"});
    EXPECT_EQ(last().tasks[0].activity(clock.now(), last().engine, {}).statusDetail, "interrupted");
}

TEST_F(ZCodeSourceTest, CountsTheOpenChildTurnsOfTheRunningEngine) {
    task("p", t0);
    openSession("p", t0.addingTimeInterval(-10));
    for (const auto& [child, start] : {std::pair{"young", -5.0}, std::pair{"older", -7200.0}}) {
        openSession(child, t0.addingTimeInterval(start), "fork");
        sessions().exec(std::string("UPDATE session SET parent_id = 'p' WHERE id = '") + child + "'");
    }
    start();
    ASSERT_EQ(last().tasks.size(), 1u);
    EXPECT_EQ(last().tasks[0].subagentCount, 1);
    EXPECT_EQ(last().tasks[0].activity(t0, engine, {}).statusDetail, "1 agent");
    setEngine(ZCodeEngineStatus::notRunning());
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(last().tasks[0].subagentCount, 0);
}

TEST_F(ZCodeSourceTest, ReadingInZCodeOrAcknowledgingMarksTheTurnSeen) {
    task("a", t0, "unread_at=" + millis(t0));
    openSession("a", t0.addingTimeInterval(-30));
    endTurn("a", "completed", t0.addingTimeInterval(-10));
    task("b", t0.addingTimeInterval(-1));
    openSession("b", t0.addingTimeInterval(-30));
    start();
    auto activityOf = [&](const std::string& id) {
        for (const auto& task : last().tasks)
            if (task.id == id) return task.activity(clock.now(), engine, {}).activity;
        return SessionActivity::empty;
    };
    EXPECT_EQ(activityOf("a"), SessionActivity::done);
    tasks().exec("UPDATE tasks SET unread_at = NULL WHERE task_id = 'a'");
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(activityOf("a"), SessionActivity::idle);
    EXPECT_EQ(last().tasks[0].acknowledgedTurn, "turn-a");

    endTurn("b", "completed", t0.addingTimeInterval(5));
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(activityOf("b"), SessionActivity::done);
    size_t before = publications();
    source->acknowledge("nobody");
    sync();
    EXPECT_EQ(publications(), before);
    source->acknowledge("b");
    sync();
    EXPECT_EQ(activityOf("b"), SessionActivity::idle);
}

TEST_F(ZCodeSourceTest, PublishesOnlyChangesAndAgainAfterARestart) {
    task("x", t0);
    task("y", t0);
    start();
    EXPECT_EQ(shownIDs(), (std::vector<std::string>{"y", "x"}));
    ZCodeSourceTestAccess::refresh(*source);
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(publications(), 1u);
    source->stop();
    source->acknowledge("x");
    source->start();
    sync();
    EXPECT_EQ(publications(), 2u);
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST_F(ZCodeSourceTest, UnreadableIndexKeepsThePreviousTasks) {
    task("x", t0);
    start();
    index.reset();
    testing::writeFile(root.path() / "v2" / "tasks-index.sqlite", "garbage that is not a database file");
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_EQ(shownIDs(), std::vector<std::string>{"x"});
    std::filesystem::remove(root.path() / "v2" / "tasks-index.sqlite");
    ZCodeSourceTestAccess::poll(*source);
    EXPECT_TRUE(shownIDs().empty());
}

TEST_F(ZCodeSourceTest, FileEventsOnTheDatabasesRefresh) {
    std::filesystem::create_directories(root.path() / "v2");
    auto o = options();
    o.useFSEvents = true;
    o.fsEventsLatency = 0;
    start(o);
    task("w", t0);
    ASSERT_TRUE(testing::waitFor([&] { return shownIDs() == std::vector<std::string>{"w"}; }));
}

TEST(ZCodeSourceOptionsTest, RootAndDeniedFolders) {
    EXPECT_EQ(ZCodeSource::Options::defaultRoot("/data/zc", "/home/u"), "/data/zc");
    EXPECT_EQ(ZCodeSource::Options::defaultRoot("relative/zc", "/home/u"), "/home/u/.zcode");
    EXPECT_EQ(ZCodeSource::Options::defaultRoot("", "/home/u"), "/home/u/.zcode");
    EXPECT_EQ(ZCodeSource::Options::defaultRoot(nullptr, "/home/u"), "/home/u/.zcode");
    EXPECT_EQ(ZCodeSource::Options::defaultDeniedDirectories("/home/u"), std::vector<std::string>{"/home/u/.zcode-bots/"});
}

}  // namespace
}  // namespace vazadar
