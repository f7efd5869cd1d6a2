// Codex through the real tracker and hook server: rollout lines arrive while the turn's hooks
// are posted to the hook server, then remote sessions arrive as hook events with a host alias.
#include <fmt/format.h>

#include "VazadarSessions/Tracker/TrackerRemoteHooks.hpp"
#include "tests/support/WaitFor.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

const double start = 1749988800;  // 2025-06-15T12:00:00Z
const std::string threadID = "0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";

std::string rolloutLine(const std::string& type, const std::string& payload,
                        const std::string& timestamp = "2025-06-15T11:59:50.000Z") {
    return fmt::format(R"({{"timestamp":"{}","type":"{}","payload":{}}})", timestamp, type, payload) + "\n";
}

class CodexTrackerEndToEnd : public TrackerTest {
protected:
    void SetUp() override {
        clock.set(Date::fromUnix(start));
        auto env = environment();
        CodexAppSource::Options codex;
        codex.home = codexHome.path();
        codex.pollInterval = 0.02;
        codex.storeInterval = 0.05;
        codex.hookDrainDelay = 0.05;
        codex.timeZone = TimeZone::utc();
        codex.now = clock.reader();
        codex.uptime = [] { return monotonicSeconds(); };
        codex.engineStatus = [] { return CodexEngineStatus::notRunning(); };
        // As the tracker will tell it (Codex hooks are expected), from the start.
        codex.hooksInstalled = true;
        env.codex = codex;
        make(std::move(env));
        tracker->setExpectedHookAgents({AgentKind::codex});
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::codex};
        config.hookSocketPath = socketDir.string() + "/run/hooks.sock";
        auto started = tracker->start(config);
        ASSERT_TRUE(started) << started.error().description();
    }
    std::filesystem::path rollout() const {
        return codexHome / "sessions/2025/06/15" / ("rollout-2025-06-15T11-59-50-" + threadID + ".jsonl");
    }
    void postCodexHook(const std::string& event, const std::string& extra) {
        std::string body = R"({"session_id":")" + threadID + R"(","hook_event_name":")" + event + R"(")" + extra + "}";
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/run/hooks.sock");
        client.write(postRequest(std::string("/h/") + kToken + "/codex/" + event, body));
        auto response = client.readToEnd();
        ASSERT_TRUE(response);
        EXPECT_EQ(statusOf(*response), 200);
    }
    bool waitFor(const std::string& id, const std::function<bool(const SessionSnapshot&)>& predicate) {
        return recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            const auto* s = findSession(list, id);
            return s && predicate(*s);
        });
    }
    HookEvent remote(const std::string& name, const std::string& id, const std::string& payload = "{}",
                     const std::string& host = "devbox") {
        HookEvent e;
        e.name = HookEventName(name);
        e.sessionID = id;
        e.host = host;
        e.agent = AgentKind::codex;
        e.receivedAt = clock.now();
        e.payload = *JSONValue::decode(payload);
        return e;
    }

    TempFolder socketDir;
    TempFolder codexHome{"cxt"};
};

TEST_F(CodexTrackerEndToEnd, ACodexTurnFromRolloutAndHooks) {
    writeFile(rollout(), rolloutLine("session_meta", R"({"id":")" + threadID + R"(","cwd":"/work/api","source":"exec"})"));
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::starting; }));
    auto lists = recorder.all();
    const SessionSnapshot& first = *findSession(lists.back(), threadID);
    EXPECT_EQ(first.title, "api");
    EXPECT_EQ(first.openURL, URL::fromString("codex://threads/" + threadID));
    EXPECT_EQ(first.agent, AgentKind::codex);

    postCodexHook("UserPromptSubmit", R"(,"turn_id":"t1","prompt":"ship it")");
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::thinking; }));
    appendFile(rollout(), rolloutLine("event_msg", R"({"type":"task_started","turn_id":"t1"})"));
    postCodexHook("PreToolUse", R"(,"turn_id":"t1","tool_use_id":"u1","tool_name":"Bash")");
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::tool; }));
    postCodexHook("PostToolUse", R"(,"turn_id":"t1","tool_use_id":"u1")");
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::thinking; }));
    appendFile(rollout(), rolloutLine("event_msg", R"({"type":"item_completed","item":{"type":"AgentMessage","id":"m1","content":[{"text":"Shipped."}]}})",
                                         "2025-06-15T12:00:00.000Z"));
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::streaming; }));
    postCodexHook("Stop", R"(,"turn_id":"t1","last_assistant_message":"Shipped.")");
    clock.advance(2);
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::done; }));

    std::vector<SessionActivity> seen;
    for (const auto& list : recorder.all())
        if (const auto* s = findSession(list, threadID); s && (seen.empty() || seen.back() != s->activity))
            seen.push_back(s->activity);
    std::vector<SessionActivity> expected = {SessionActivity::starting, SessionActivity::thinking, SessionActivity::tool,
                                             SessionActivity::thinking, SessionActivity::streaming, SessionActivity::done};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(tracker->hookHealth(AgentKind::codex).lastHookAt);

    // Acknowledging the thread clears its done state.
    tracker->markRead("codex/local/" + threadID);
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::idle; }));
}

TEST_F(CodexTrackerEndToEnd, ACommandLineThreadWithoutAnAppServerShowsOffline) {
    writeFile(rollout(), rolloutLine("session_meta", R"({"id":")" + threadID + R"(","source":"cli"})") +
                             rolloutLine("event_msg", R"({"type":"task_started","turn_id":"t1"})"));
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) {
        return s.activity == SessionActivity::offline && s.statusDetail == "Codex not running";
    }));
}

TEST_F(CodexTrackerEndToEnd, ATurnWithoutItsPromptHookReachesHookHealth) {
    writeFile(rollout(), rolloutLine("session_meta", R"({"id":")" + threadID + R"(","source":"exec"})") +
                             rolloutLine("event_msg", R"({"type":"task_started","turn_id":"t1"})", "2025-06-15T12:00:00.000Z"));
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.activity == SessionActivity::thinking; }));
    EXPECT_FALSE(tracker->hookHealth(AgentKind::codex).unhookedTurnSince);
    clock.advance(3);
    ASSERT_TRUE(waitFor(threadID, [](const auto& s) { return s.qualifier == SessionQualifier::hooksNotReceived; }));
    ASSERT_TRUE(testing::waitFor([&] { return tracker->hookHealth(AgentKind::codex).unhookedTurnSince.has_value(); }));
    EXPECT_EQ(tracker->hookHealth(AgentKind::codex).unhookedTurnSince, Date::fromUnix(start));
    EXPECT_FALSE(tracker->hookHealth(AgentKind::claudeCode).unhookedTurnSince);
    postCodexHook("UserPromptSubmit", R"(,"turn_id":"t2")");
    ASSERT_TRUE(testing::waitFor([&] { return !tracker->hookHealth(AgentKind::codex).unhookedTurnSince; }));
}

TEST_F(CodexTrackerEndToEnd, RemoteSessionsArriveAsHookEvents) {
    tracker->receiveHookEvent(remote("UserPromptSubmit", "r1", R"({"turn_id":"t1","cwd":"/srv/app"})"));
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        for (const auto& s : list)
            if (s.id == "r1" && s.host == "devbox") return s.activity == SessionActivity::thinking;
        return false;
    }));
    auto lists = recorder.all();
    const SessionSnapshot* s = findSession(lists.back(), "r1");
    EXPECT_EQ(s->entrypoint, "codex-remote");
    EXPECT_EQ(s->qualifier, SessionQualifier::finalTextOnly);
    EXPECT_TRUE(s->receivesHooks);

    // Forwarded rollout lines: only for the event's own session.
    tracker->receiveHookEvent(remote("VazadarRollout", "r1",
                                     R"({"session_id":"other","rollout":{"type":"event_msg","payload":{"type":"task_started"}}})"));
    tracker->receiveHookEvent(remote("VazadarRollout", "r1",
                                     R"({"session_id":"r1","replay":false,"rollout":{"type":"event_msg","payload":{"type":"item_completed","turn_id":"t1","item":{"type":"AgentMessage","id":"m","content":[{"text":"Remote reply"}]}}}})"));
    ASSERT_TRUE(waitFor("r1", [](const auto& s) { return s.messageText == "Remote reply" && !s.qualifier; }));

    tracker->receiveHookEvent(remote("SessionEnd", "r1"));
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "r1") == nullptr; }));
    // Ended: a late Stop changes nothing; a new prompt starts it again.
    tracker->receiveHookEvent(remote("Stop", "r1", R"({"turn_id":"t1"})"));
    tracker->receiveHookEvent(remote("UserPromptSubmit", "r2", R"({"turn_id":"x"})"));
    ASSERT_TRUE(waitFor("r2", [](const auto&) { return true; }));
    EXPECT_EQ(findSession(recorder.all().back(), "r1"), nullptr);  // only compared with null
    tracker->receiveHookEvent(remote("UserPromptSubmit", "r1", R"({"turn_id":"t2"})"));
    ASSERT_TRUE(waitFor("r1", [](const auto& s) { return s.activity == SessionActivity::thinking; }));
    // The host goes down.
    tracker->setRemoteHostConnected("devbox", false);
    ASSERT_TRUE(waitFor("r1", [](const auto& s) { return s.qualifier == SessionQualifier::hostDisconnected; }));
}

TEST(TrackerRemoteHooksTest, AcceptanceAndThePerHostBound) {
    TrackerRemoteHooks hooks;
    auto e = [](const std::string& name, const std::string& id, const AgentKind& agent = AgentKind::codex,
                const std::string& host = "h") {
        HookEvent event;
        event.name = HookEventName(name);
        event.sessionID = id;
        event.host = host;
        event.agent = agent;
        event.receivedAt = Date::fromUnix(start);
        event.payload = JSONValue(JSONValue::Object{});
        return event;
    };
    using O = TrackerRemoteHooks::Outcome;
    EXPECT_TRUE(TrackerRemoteHooks::handles(e("Stop", "x")));
    EXPECT_FALSE(TrackerRemoteHooks::handles(e("Stop", "x", AgentKind::codex, "local")));
    EXPECT_FALSE(TrackerRemoteHooks::handles(e("Stop", "x", AgentKind::claudeCode)));
    EXPECT_EQ(hooks.apply(e("Stop", std::string(1024, 'a'))), O::applied);
    EXPECT_EQ(hooks.apply(e("Stop", std::string(1025, 'a'))), O::ignored);
    EXPECT_EQ(hooks.apply(e("Stop", "")), O::ignored);
    EXPECT_EQ(hooks.apply(e("Notification", "n")), O::ignored);
    EXPECT_EQ(hooks.apply(e("VazadarRollout", "z", AgentKind::zcode)), O::ignored);
    auto withAgent = e("Stop", "sub");
    withAgent.agentID = "a";
    EXPECT_EQ(hooks.apply(withAgent), O::ignored);
    EXPECT_EQ(hooks.apply(e("VazadarRollout", "v")), O::ignored);  // no "rollout"

    // 128 sessions or tombstones per agent and host: one ended session counts too.
    EXPECT_EQ(hooks.apply(e("SessionEnd", std::string(1024, 'a'))), O::ended);
    for (int i = 1; i < 128; ++i) ASSERT_EQ(hooks.apply(e("SessionStart", "s" + std::to_string(i))), O::applied);
    EXPECT_EQ(hooks.apply(e("SessionStart", "s128")), O::ignored);
    EXPECT_EQ(hooks.apply(e("SessionStart", "z1", AgentKind::zcode)), O::applied);
    EXPECT_EQ(hooks.apply(e("SessionStart", "s1", AgentKind::codex, "other")), O::applied);
    // Tombstones last 600 s.
    hooks.pruneTombstones(Date::fromUnix(start + 599));
    EXPECT_TRUE(hooks.hasTombstone(SessionKey{AgentKind::codex, "h", std::string(1024, 'a')}));
    hooks.pruneTombstones(Date::fromUnix(start + 600));
    EXPECT_FALSE(hooks.hasTombstone(SessionKey{AgentKind::codex, "h", std::string(1024, 'a')}));
    EXPECT_EQ(hooks.apply(e("SessionStart", "s128")), O::applied);
    // Silent sessions expire into tombstones.
    auto expired = hooks.expire(Date::fromUnix(start + 43201), 43200);
    EXPECT_EQ(expired.size(), 130u);
    EXPECT_TRUE(hooks.sessions().empty());
}

}  // namespace
}  // namespace vazadar::testing
