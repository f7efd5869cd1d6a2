// ZCode through the real tracker and hook server: tasks written to ZCode's databases while the
// source runs, a held permission request shown on its task and allowed through the tracker, and
// a later one let go once its task no longer waits.
#include <future>

#include "VazadarSessions/Sources/ZCode/ZCodeTrackerSource.hpp"
#include "tests/VazadarSessions/Sources/ZCode/ZCodeDatabases.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

std::string millis(Date date) { return std::to_string(static_cast<int64_t>(date.timeIntervalSince1970() * 1000)); }

class ZCodeTrackerEndToEnd : public TrackerTest {
protected:
    void SetUp() override {
        clock.set(Date::now());
        auto env = environment();
        ZCodeSource::Options options;
        options.root = storage.path();
        options.pollInterval = 0.02;
        options.fsEventsLatency = 0;
        options.engineStatus = [start = clock.now().addingTimeInterval(-600)] { return ZCodeEngineStatus{true, start}; };
        options.now = clock.reader();
        env.sourceFactories[AgentKind::zcode] = ZCodeTrackerSource::factory(options);
        make(std::move(env));
        tracker->setApprovalAgents({AgentKind::zcode});
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::zcode};
        config.hookSocketPath = socketDir.string() + "/hooks.sock";
        auto started = tracker->start(config);
        ASSERT_TRUE(started) << started.error().description();

        index = std::make_unique<ZCodeDatabase>(storage.path() / "v2" / "tasks-index.sqlite");
        createTasksTable(*index);
        cli = std::make_unique<ZCodeDatabase>(storage.path() / "cli" / "db" / "db.sqlite");
        createCommandLineTables(*cli);
    }

    void writeTask(const std::string& id, const std::string& title) {
        Date at = clock.now();
        cli->exec("INSERT INTO session (id, task_type, time_updated) VALUES (" + q(id) + ", 'interactive', " + millis(at) + ")");
        cli->exec("INSERT INTO message VALUES (" + q("m-" + id) + ", " + q(id) + ", " + millis(at) +
                  R"(, '{"role":"user","anchor":{"turnId":"turn"}}'))");
        index->exec("INSERT INTO tasks (task_id, title, workspace_path, model, updated_at) VALUES (" + q(id) + ", " +
                    q(title) + ", '/work/p', 'zai/glm-4.6$fast', " + millis(at) + ")");
    }
    void runTool(const std::string& id, const std::string& callID, const std::string& approval) {
        cli->exec("INSERT INTO tool_usage VALUES (" + q(id) + ", 'turn', " + q(callID) + ", 'Bash', " + q(approval) + ", " +
                  millis(clock.now()) + ", 'running')");
    }
    void finishTool(const std::string& callID) {
        cli->exec("UPDATE tool_usage SET status = 'completed' WHERE tool_call_id = " + q(callID));
    }
    HookSocketClient holdPermission(const std::string& id) {
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/hooks.sock");
        client.write(postRequest(std::string("/h/") + kToken + "/zcode/PermissionRequest?wait=1",
                                 R"({"session_id":")" + id + R"(","tool_name":"Bash","tool_input":{"command":"make"}})"));
        return client;
    }
    std::optional<SessionSnapshot> shown(const std::function<bool(const SessionSnapshot&)>& predicate,
                                         const std::string& id) {
        std::optional<SessionSnapshot> found;
        recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            const auto* s = findSession(list, id);
            if (s && predicate(*s)) found = *s;
            return found.has_value();
        });
        return found;
    }

    TempFolder socketDir{"zte"};
    TempFolder storage{"ztd"};
    std::unique_ptr<ZCodeDatabase> index;
    std::unique_ptr<ZCodeDatabase> cli;
};

TEST_F(ZCodeTrackerEndToEnd, TasksApprovalsAndTheirRelease) {
    writeTask("z1", "Fix the build\nsecond line");
    auto first = shown([](const SessionSnapshot& s) { return s.activity == SessionActivity::thinking; }, "z1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->agent, AgentKind::zcode);
    EXPECT_EQ(first->title, "Fix the build");
    EXPECT_EQ(first->cwd, "/work/p");
    EXPECT_EQ(first->model, "glm-4.6");
    EXPECT_EQ(first->entrypoint, "zcode-desktop");
    EXPECT_TRUE(first->receivesHooks);
    EXPECT_EQ(tracker->zcodeTaskTitle("z1"), "Fix the build\nsecond line");

    writeTask("z2", "Second task");
    ASSERT_TRUE(shown([](const SessionSnapshot&) { return true; }, "z2"));
    EXPECT_TRUE(findSession(recorder.last(), "z1"));

    auto allowed = holdPermission("z1");
    runTool("z1", "c1", "requested");
    auto waiting = shown([](const SessionSnapshot& s) { return s.pendingApproval.has_value(); }, "z1");
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->activity, SessionActivity::waitingPermission);
    std::promise<ApprovalDecisionOutcome> decided;
    tracker->decideApproval(*waiting->pendingApproval, true, [&](ApprovalDecisionOutcome o) { decided.set_value(o); });
    EXPECT_EQ(decided.get_future().get(), ApprovalDecisionOutcome::delivered);
    auto reply = allowed.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(statusOf(*reply), 200);
    EXPECT_NE(bodyOf(*reply).find("allow"), std::string::npos);

    finishTool("c1");
    ASSERT_TRUE(shown([](const SessionSnapshot& s) { return s.activity == SessionActivity::thinking; }, "z1"));
    auto letGo = holdPermission("z1");
    runTool("z1", "c2", "requested");
    auto second = shown([&](const SessionSnapshot& s) {
        return s.pendingApproval && s.pendingApproval->requestID != waiting->pendingApproval->requestID;
    }, "z1");
    ASSERT_TRUE(second);
    finishTool("c2");
    auto released = letGo.readToEnd();
    ASSERT_TRUE(released);
    EXPECT_EQ(bodyOf(*released), "{}");
    auto after = shown([](const SessionSnapshot& s) { return s.activity == SessionActivity::thinking; }, "z1");
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->pendingApproval);
}

TEST_F(ZCodeTrackerEndToEnd, TurningZCodeOffDropsItsTasksAndOnAgainReadsThemAfresh) {
    writeTask("z1", "Task");
    ASSERT_TRUE(shown([](const SessionSnapshot&) { return true; }, "z1"));
    tracker->setEnabledAgents({AgentKind::claudeCode});
    ASSERT_TRUE(recorder.waitFor([](const std::vector<SessionSnapshot>& list) { return !findSession(list, "z1"); }));
    EXPECT_EQ(tracker->zcodeTaskTitle("z1"), std::nullopt);
    tracker->setEnabledAgents({AgentKind::claudeCode, AgentKind::zcode});
    ASSERT_TRUE(shown([](const SessionSnapshot&) { return true; }, "z1"));
}

}  // namespace
}  // namespace vazadar::testing
