// The reader program on a stand-in host (a temp home reached through the stand-in ssh), its
// output read back through the event stream and its decoder, and fed to a real tracker.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include "VazadarIntegration/Remote/RemoteEventStream.hpp"
#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarIntegration/Remote/RemoteReaderProgram.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "tests/VazadarIntegration/Remote/FakeSSH.hpp"
#include "tests/support/PublicationRecorder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

const std::string followed = "019a2b3c-0000-7000-8000-000000000001";
const std::string old = "019a2b3c-0000-7000-8000-000000000002";
const std::string imported = "019a2b3c-0000-7000-8000-000000000003";
const std::string listed = "019a2b3c-0000-7000-8000-000000000004";

std::string header(const std::string& id) {
    return R"({"timestamp":"2026-12-17T10:00:00.000Z","type":"session_meta","payload":{"id":")" + id +
           R"(","cwd":"/work","source":"cli","cli_version":"0.5","instructions":"long text"}})" "\n";
}

std::string taskComplete(const std::string& errorJSON) {
    return R"({"type":"event_msg","payload":{"type":"task_complete","turn_id":"t1","error":)" + errorJSON + "}}\n";
}

bool python3Available() {
    ProcessRunRequest request;
    request.executable = "/bin/sh";
    request.arguments = {"-c", "command -v python3"};
    auto result = ProcessRunner::runBlocking(request);
    return result && result->status == 0;
}

class RemoteReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!python3Available()) GTEST_SKIP() << "python3 is not installed";
        writeFile(spool(), "");
    }
    fs::path spool() const { return ssh.home() / ".local/state/vazadar/events.ndjson"; }
    fs::path rollout(const std::string& home, const std::string& day, const std::string& id) const {
        return ssh.home() / home / "sessions/2026/12" / day / ("rollout-2026-12-" + day + "T10-00-00-" + id + ".jsonl");
    }

    std::unique_ptr<RemoteEventStream> makeStream(std::optional<std::vector<std::string>> homes) {
        RemoteStreamTiming timing;
        timing.backoff = {0.05, 0.2, 30, 0.05};
        auto stream = std::make_unique<RemoteEventStream>("devbox", ssh.executable(), RemoteHosts::streamArguments("devbox"),
                                                          RemoteReaderProgram::script(homes), timing);
        stream->setOnEvent([this](HookEvent event) {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        });
        return stream;
    }
    std::vector<HookEvent> received() {
        std::lock_guard lock(mutex);
        return events;
    }
    std::vector<HookEvent> rolloutsOf(const std::string& session) {
        std::vector<HookEvent> out;
        for (auto& event : received())
            if (event.name == HookEventName("VazadarRollout") && event.sessionID == session) out.push_back(event);
        return out;
    }
    static std::string rolloutType(const HookEvent& event) {
        const JSONValue* rollout = event.payload.member("rollout");
        std::string type(rollout->member("type")->stringValue().value_or(""));
        if (const JSONValue* inner = rollout->member("payload")->member("type")) type += "/" + std::string(*inner->stringValue());
        return type;
    }

    FakeSSH ssh;
    std::mutex mutex;
    std::vector<HookEvent> events;
};

TEST_F(RemoteReaderTest, FollowsTheSpoolAndActiveRollouts) {
    std::string message(2990, 'a');
    message += "0123456789";
    writeFile(rollout(".codex", "17", followed),
              header(followed) + R"({"type":"turn_context","payload":{"cwd":"/work","model":"gpt-5","approval":"never"}})" "\n" +
                  R"({"type":"event_msg","payload":{"type":"item_completed","turn_id":"t1","item":{"type":"AgentMessage","content":[{"text":")" +
                  message + R"("}]}}})" "\n" + taskComplete(R"({"type":"bad type!"})") + taskComplete(R"({"type":"Rate_limit_2"})") +
                  R"({"type":"event_msg","payload":{"type":"token_count"}})" "\n");
    writeFile(rollout(".codex", "16", old), header(old));
    auto oldFile = rollout(".codex", "16", old);
    ASSERT_TRUE(setModificationTime(oldFile, static_cast<double>(::time(nullptr)) - 25 * 3600));
    writeFile(rollout(".codex", "15", imported), header(imported));
    writeFile(ssh.home() / ".codex/external_agent_session_imports.json",
              R"({"records":[{"imported_thread_id":")" + imported + R"("}]})");
    // A second home whose state database names its session and title.
    auto listedLog = rollout(".codex-work", "17", listed);
    writeFile(listedLog, header(listed));
    ProcessRunRequest database;
    database.executable = "/bin/sh";
    database.arguments = {"-c", "exec python3 -c \"$0\"",
                          "import sqlite3, sys, time\n"
                          "c = sqlite3.connect('" + (ssh.home() / ".codex-work/state_5.sqlite").string() + "')\n"
                          "c.execute('CREATE TABLE threads (id TEXT, rollout_path TEXT, cwd TEXT, model TEXT, name TEXT, archived INTEGER, updated_at_ms INTEGER)')\n"
                          "c.execute('INSERT INTO threads VALUES (?, ?, ?, ?, ?, 0, ?)', ('" + listed + "', '" + listedLog.string() +
                              "', '/srv', 'gpt-5-codex', 'Fix the build', int(time.time() * 1000)))\n"
                          "c.commit(); c.close()\n"};
    auto created = ProcessRunner::runBlocking(database);
    ASSERT_TRUE(created && created->status == 0) << (created ? created->combinedText() : "");

    auto stream = makeStream(std::vector<std::string>{"~/.codex", "~/.codex-work"});
    stream->start();
    ASSERT_TRUE(waitFor([&] { return rolloutsOf(followed).size() >= 5 && !rolloutsOf(listed).empty(); })) << received().size();

    auto first = rolloutsOf(followed);
    std::vector<std::string> types;
    for (const auto& event : first) types.push_back(rolloutType(event));
    EXPECT_EQ(types, (std::vector<std::string>{"session_meta", "turn_context", "event_msg/item_completed",
                                               "event_msg/task_complete", "event_msg/task_complete"}));
    for (const auto& event : first) EXPECT_EQ(event.payload.member("replay")->boolValue(), true);
    const JSONValue* item = first[2].payload.member("rollout")->member("payload")->member("item");
    auto text = item->member("content")->element(0)->member("text")->stringValue();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 2045u);
    EXPECT_TRUE(text->ends_with("0123456789"));
    EXPECT_TRUE(item->member("id")->stringValue()->starts_with("remote:"));
    EXPECT_EQ(first[3].payload.member("rollout")->member("payload")->member("error")->stringValue(), "error");
    EXPECT_EQ(first[4].payload.member("rollout")->member("payload")->member("error")->stringValue(), "Rate_limit_2");
    auto fromDatabase = rolloutsOf(listed);
    EXPECT_EQ(fromDatabase[0].payload.member("session_title")->stringValue(), "Fix the build");
    EXPECT_EQ(fromDatabase[0].payload.member("cwd")->stringValue(), "/srv");

    // Lines written from now on: spool records pass unchanged, new rollout records are live.
    appendFile(spool(), R"({"v":1,"agent":"codex","event":"UserPromptSubmit","payload":{"session_id":"spooled"}})" "\n");
    appendFile(rollout(".codex", "17", followed), R"({"type":"event_msg","payload":{"type":"task_started","turn_id":"t2"}})" "\n");
    ASSERT_TRUE(waitFor([&] { return rolloutsOf(followed).size() == 6; }));
    EXPECT_EQ(rolloutsOf(followed).back().payload.member("replay")->boolValue(), false);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& event : received())
            if (event.sessionID == "spooled") return event.name == HookEventName("UserPromptSubmit") && event.host == "devbox";
        return false;
    }));
    EXPECT_TRUE(rolloutsOf(old).empty());
    EXPECT_TRUE(rolloutsOf(imported).empty());
    EXPECT_EQ(stream->dropped(), 0);  // every line the program printed decodes
}

TEST_F(RemoteReaderTest, ARemoteSessionIsTrackedAndItsHostsDropShown) {
    TempFolder trackerHome;
    SessionTrackerEnvironment environment;
    environment.claudeConfigDirectory = trackerHome.path() / ".claude";
    environment.registryDirectory = trackerHome.path() / ".claude" / "sessions";
    environment.claudeDesktopIsRunning = [] { return false; };
    environment.now = [] { return Date::now(); };
    environment.serverNow = environment.now;
    environment.uptime = [] { return monotonicSeconds(); };
    environment.timings = SessionTrackerEnvironment::defaultTimings();
    environment.labelPrefix = "test.vazadar";
    auto tracker = SessionTracker::create(std::move(environment));
    PublicationRecorder recorder;
    tracker->addObserver(recorder.observer());
    SessionTrackingConfiguration configuration;
    configuration.hookToken = std::string(64, 'a');
    configuration.enabledAgents = {AgentKind::claudeCode, AgentKind::codex};
    configuration.remoteHosts = {"devbox"};
    ASSERT_TRUE(tracker->start(configuration));
    std::mutex stateMutex;
    std::vector<RemoteStreamState> states;
    auto stream = makeStream(std::nullopt);
    stream->setOnEvent([&](HookEvent event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(event);
        }
        tracker->receiveHookEvent(std::move(event));
    });
    stream->setOnStateChange([&](RemoteStreamState state) {
        tracker->setRemoteHostConnected("devbox", state.kind == RemoteStreamState::Kind::connected);
        std::lock_guard lock(stateMutex);
        states.push_back(state);
    });
    auto statesSeen = [&] {
        std::lock_guard lock(stateMutex);
        return states;
    };
    // A Codex session already in its rollout log: the reader's first tick sends its header,
    // after which the spool is followed from its end (a barrier for the line below).
    writeFile(rollout(".codex", "17", followed), header(followed));
    stream->start();
    ASSERT_TRUE(waitFor([&] { return !rolloutsOf(followed).empty(); }));
    // The tracker has no Codex source yet: a Claude Code session of the host stands for both.
    const std::string remote = "remote-claude-1";
    appendFile(spool(), R"({"v":1,"agent":"claude-code","event":"SessionStart","payload":{"session_id":")" + remote +
                            R"(","hook_event_name":"SessionStart","cwd":"/work"}})" "\n");
    ASSERT_TRUE(recorder.waitFor([&](const auto& list) {
        auto* session = findSession(list, remote);
        return session && session->host == "devbox" && !session->qualifier;
    })) << [&] {
        std::string text;
        for (const auto& s : recorder.last())
            text += s.id + " " + s.host + " " + s.agent.rawValue + " " + std::to_string(s.qualifier.has_value()) + "\n";
        return text;
    }();

    // The connection drops and the host refuses the next attempt.
    writeFile(ssh.path("refuse"), "");
    int pid = std::stoi(readFile(ssh.path("ssh.pid")));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(recorder.waitFor([&](const auto& list) {
        auto* session = findSession(list, remote);
        return session && session->qualifier == SessionQualifier::hostDisconnected;
    }));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& state : statesSeen())
            if (state.reason == "devbox: Permission denied (publickey).") return true;
        return false;
    }));
    fs::remove(ssh.path("refuse"));
    ASSERT_TRUE(recorder.waitFor([&](const auto& list) {
        auto* session = findSession(list, remote);
        return session && !session->qualifier;
    }));
    stream->stop();
    auto seen = statesSeen();
    std::vector<double> delays;
    for (const auto& state : seen)
        if (state.kind == RemoteStreamState::Kind::disconnected) delays.push_back(state.retryIn);
    ASSERT_GE(delays.size(), 2u);
    EXPECT_EQ(delays[0], 0.05);
    EXPECT_EQ(delays[1], 0.1);
    EXPECT_EQ(seen[seen.size() - 2], RemoteStreamState::connected());
    tracker->stop();
}

TEST_F(RemoteReaderTest, ProgramTextForTheHomes) {
    auto fixed = std::string(RemoteReaderProgram::fixedText());
    EXPECT_EQ(RemoteReaderProgram::script(std::nullopt), fixed + "\nrun()\n");
    std::vector<std::string> homes{"~/a", std::string(4097, 'x'), "/b", "/c", "/d"};
    // The first four, less the over-long one: ["~/a","/b","/c"].
    EXPECT_EQ(RemoteReaderProgram::script(homes),
              fixed + "\n\nimport base64\nrun(json.loads(base64.b64decode('WyJ+L2EiLCIvYiIsIi9jIl0=')))\n");
}

}  // namespace
