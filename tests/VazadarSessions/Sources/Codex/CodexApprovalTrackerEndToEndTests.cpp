// Codex app-server approvals through the real tracker: a thread of a temp Codex home is followed
// on a fake app-server, its approval shows on the thread's key, a keypad decision is written
// once and settles as delivered, a restarted source never answers the replayed request, and a
// remote host's source comes and goes with its alias.
#include <fmt/format.h>

#include <mutex>

#include "VazadarSessions/Sources/Codex/CodexApprovalEndpoint.hpp"
#include "VazadarSessions/Tracker/ApprovalInputDigest.hpp"
#include "tests/VazadarSessions/Sources/Codex/FakeCodexAppServer.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"
#include "tests/support/ValueRecorder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

const double start = 1749988800;  // 2025-06-15T12:00:00Z
const std::string threadID = "0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
const std::string remoteThread = "0195ffff-0000-7000-8000-000000000001";

std::string approvalRequest(const std::string& id, const std::string& thread, const std::string& command) {
    return R"({"id":)" + id + R"(,"method":"item/commandExecution/requestApproval","params":{"threadId":")" + thread +
           R"(","turnId":"u1","itemId":"i1","command":")" + command + R"(","availableDecisions":["accept","decline"]}})";
}

class CodexApprovalTrackerEndToEnd : public TrackerTest {
protected:
    void SetUp() override {
        clock.set(Date::fromUnix(start));
        std::filesystem::create_directories(remoteHome / ".codex/app-server-control");
        ::chmod((remoteHome / ".codex/app-server-control").c_str(), 0700);
        remoteServer = std::make_unique<FakeCodexAppServer>(remoteHome / ".codex/app-server-control/app-server-control.sock");
        remoteServer->setInitializeResult((remoteHome / ".codex").string());
        remoteServer->setLoadedThreads({remoteThread});
        remoteServer->setThreadStatus(remoteThread, R"({"type":"active","activeFlags":["waitingOnApproval"]})");
        writeFile(remoteHome / ".local/bin/codex", bridge(), std::filesystem::perms(0755));

        server.setInitializeResult(codexHome.string());
        server.setLoadedThreads({threadID});
        server.setThreadStatus(threadID, R"({"type":"active","activeFlags":["waitingOnApproval"]})");

        auto env = environment();
        CodexAppSource::Options codex;
        codex.home = codexHome.path();
        codex.pollInterval = 0.02;
        codex.storeInterval = 0.05;
        codex.timeZone = TimeZone::utc();
        codex.now = clock.reader();
        codex.uptime = [] { return monotonicSeconds(); };
        codex.engineStatus = [] { return CodexEngineStatus::notRunning(); };
        env.codex = codex;
        CodexApprovalSource::Options approvals;
        approvals.webSocketURL = URL::literal(server.url());
        env.codexApprovals = approvals;
        env.remoteCodexApprovals = [this](const std::string& alias) -> std::optional<CodexApprovalSource::Options> {
            auto options = CodexApprovalSource::Options::remote(alias);
            // ssh runs the remote command here, with the remote home as HOME.
            options.launchProcess = [this](boost::asio::io_context& context, const CodexProxyCommand& command,
                                           PipedChild::Handlers handlers) {
                {
                    std::lock_guard guard(sshLock);
                    sshCommands.push_back(command);
                }
                std::map<std::string, std::string> environment{{"HOME", remoteHome.string()}, {"PATH", "/usr/bin:/bin"}};
                return PipedChild::start(context, "/bin/sh", {"-c", command.arguments.back()}, environment, std::move(handlers));
            };
            return options;
        };
        make(std::move(env));
        tracker->setDesktopBusLog(log.recording());
        tracker->setAwayApprovalObserver(away.recording());
        tracker->setApprovalAgents({AgentKind::claudeCode, AgentKind::codex});
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::codex};
        config.hookSocketPath = socketDir.string() + "/run/hooks.sock";
        auto started = tracker->start(config);
        ASSERT_TRUE(started) << started.error().description();
    }
    static std::string bridge() {
        return R"(#!/usr/bin/python3
import os, select, socket, sys
args = sys.argv[1:]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(args[args.index("--sock") + 1])
while True:
    ready, _, _ = select.select([0, s], [], [])
    if 0 in ready:
        data = os.read(0, 65536)
        if not data:
            break
        s.sendall(data)
    if s in ready:
        data = s.recv(65536)
        if not data:
            break
        os.write(1, data)
)";
    }
    std::filesystem::path rollout() const {
        return codexHome / "sessions/2025/06/15" / ("rollout-2025-06-15T11-59-50-" + threadID + ".jsonl");
    }
    std::optional<PendingApprovalInfo> waitApproval(const std::string& id, const std::string& host = "local") {
        std::optional<PendingApprovalInfo> found;
        recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            for (const auto& s : list)
                if (s.id == id && s.host == host && s.pendingApproval) {
                    found = s.pendingApproval;
                    return true;
                }
            return false;
        });
        return found;
    }
    // The app-server's wait decides what the session shows.
    bool waitShown(const std::string& id, const std::string& host, SessionActivity activity,
                   std::optional<std::string> detail) {
        return recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            for (const auto& s : list)
                if (s.id == id && s.host == host) return s.activity == activity && s.statusDetail == detail;
            return false;
        });
    }
    bool waitNoApproval(const std::string& id, const std::string& host) {
        return recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            for (const auto& s : list)
                if (s.id == id && s.host == host && s.pendingApproval) return false;
            return true;
        });
    }
    ApprovalDecisionOutcome decide(const PendingApprovalInfo& info, bool allow) {
        ValueRecorder<ApprovalDecisionOutcome> outcome;
        tracker->decideApproval(info, allow, outcome.recording());
        EXPECT_TRUE(outcome.waitForCount(1));
        return outcome.last().value_or(ApprovalDecisionOutcome::disabled);
    }
    bool logged(const std::string& line) {
        return log.waitFor([&](const std::vector<std::string>& all) { return std::ranges::find(all, line) != all.end(); });
    }
    HookEvent remoteEvent(const std::string& name, const std::string& id) {
        HookEvent e;
        e.name = HookEventName(name);
        e.sessionID = id;
        e.host = "devbox";
        e.agent = AgentKind::codex;
        e.receivedAt = clock.now();
        e.payload = *JSONValue::decode(R"({"turn_id":"u1","prompt":"go"})");
        return e;
    }

    TempFolder socketDir;
    TempFolder codexHome{"cxa"};
    TempFolder remoteHome{"cxr"};
    FakeCodexAppServer server;
    std::unique_ptr<FakeCodexAppServer> remoteServer;
    ValueRecorder<std::string> log;
    ValueRecorder<AwayApprovalLifecycleEvent> away;
    std::mutex sshLock;
    std::vector<CodexProxyCommand> sshCommands;
};

TEST_F(CodexApprovalTrackerEndToEnd, AnApprovalIsShownDecidedOnceAndNeverAnsweredAgain) {
    writeFile(rollout(), fmt::format(R"({{"timestamp":"2025-06-15T11:59:50.000Z","type":"session_meta","payload":{{"id":"{}","cwd":"/work/api","source":"exec"}}}})",
                                     threadID) + "\n");
    ASSERT_TRUE(testing::waitFor([&] { return !server.received("thread/resume").empty(); }));

    server.push(approvalRequest("9", threadID, "make deploy"));
    auto info = waitApproval(threadID);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->commandSummary, "make deploy");
    EXPECT_EQ(info->appServerTarget->host, "local");
    EXPECT_TRUE(tracker->canDecideApproval(*info));
    EXPECT_TRUE(waitShown(threadID, "local", SessionActivity::waitingPermission, "Answer in Codex"));

    // Announced to Away once, while it can be decided.
    ASSERT_TRUE(away.waitForCount(1));
    const auto held = away.all().front();
    EXPECT_EQ(held, AwayApprovalLifecycleEvent::held(AwayHeldApprovalEvent{
                        info->requestID, "codex/local/" + threadID, AgentKind::codex, "Bash", "make deploy", "make deploy",
                        approvalInputDigest(*info), info->requestedAt, false, {}}));

    ValueRecorder<ApprovalDecisionOutcome> outcome;
    tracker->decideApproval(*info, true, outcome.recording());
    ASSERT_TRUE(testing::waitFor([&] { return !server.received("").empty(); }));
    server.push(R"({"method":"serverRequest/resolved","params":{"threadId":")" + threadID + R"(","requestId":9}})");
    ASSERT_TRUE(outcome.waitForCount(1));
    EXPECT_EQ(outcome.all(), std::vector{ApprovalDecisionOutcome::delivered});
    EXPECT_EQ(server.received("").size(), 1u);
    EXPECT_TRUE(logged("codex approvals: registry reason=resolved"));
    ASSERT_TRUE(away.waitForCount(2));
    EXPECT_EQ(away.all()[1], AwayApprovalLifecycleEvent::released(info->requestID, "codex/local/" + threadID));

    // Codex switched off and on: a new source, which refuses the same request under a new id.
    tracker->setEnabledAgents({AgentKind::claudeCode});
    tracker->setEnabledAgents({AgentKind::claudeCode, AgentKind::codex});
    ASSERT_TRUE(testing::waitFor([&] { return server.received("initialize").size() == 2 && server.received("thread/resume").size() == 2; }));
    server.push(approvalRequest("10", threadID, "make deploy"));
    EXPECT_TRUE(logged("codex approvals: registry reason=previously-attempted-fingerprint"));
    server.push(approvalRequest("11", threadID, "make test"));
    auto next = waitApproval(threadID);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->commandSummary, "make test");
    EXPECT_EQ(server.received("").size(), 1u);
}

TEST_F(CodexApprovalTrackerEndToEnd, ARemoteHostGetsItsSourceWhileConnected) {
    tracker->receiveHookEvent(remoteEvent("UserPromptSubmit", remoteThread));
    tracker->setRemoteHostConnected("devbox", true);
    ASSERT_TRUE(testing::waitFor([&] { return !remoteServer->received("thread/resume").empty(); }));
    {
        std::lock_guard guard(sshLock);
        ASSERT_FALSE(sshCommands.empty());
        EXPECT_EQ(sshCommands.front().executable, "/usr/bin/ssh");
        EXPECT_EQ(sshCommands.front().arguments, CodexApprovalEndpoint::sshArguments("devbox", "/"));
    }
    remoteServer->push(approvalRequest("1", remoteThread, "rm -rf build"));
    auto info = waitApproval(remoteThread, "devbox");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->appServerTarget->host, "devbox");
    EXPECT_TRUE(tracker->canDecideApproval(*info));
    EXPECT_TRUE(waitShown(remoteThread, "devbox", SessionActivity::waitingPermission, "Answer in Codex"));

    tracker->setRemoteHostConnected("devbox", false);
    EXPECT_TRUE(waitNoApproval(remoteThread, "devbox"));
    EXPECT_FALSE(tracker->canDecideApproval(*info));
    EXPECT_TRUE(testing::waitFor([&] { return remoteServer->openConnections() == 0; }));
    // A local alias never gets a remote source.
    tracker->setRemoteHostConnected("LOCAL", true);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    std::lock_guard guard(sshLock);
    EXPECT_EQ(sshCommands.size(), 1u);
}

}  // namespace
}  // namespace vazadar::testing
