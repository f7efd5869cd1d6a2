#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalEndpoint.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalSource.hpp"
#include "tests/VazadarSessions/Sources/Codex/FakeCodexAppServer.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/ValueRecorder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::FakeCodexAppServer;
using Output = CodexApprovalSource::Output;

// Bridges the proxy's standard streams to the control socket, as `codex app-server proxy` does,
// and notes its arguments and CODEX_HOME.
constexpr std::string_view fakeCodex = R"(#!/usr/bin/python3
import os, select, socket, sys
args = sys.argv[1:]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "codex-args"), "w") as f:
    f.write(" ".join(args) + "\n" + os.environ.get("CODEX_HOME", "") + "\n")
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

std::string approvalRequest(const std::string& id, const std::string& command = "make test",
                            const std::string& thread = "t1") {
    return R"({"id":)" + id + R"(,"method":"item/commandExecution/requestApproval","params":{"threadId":")" + thread +
           R"(","turnId":"u1","itemId":"i1","command":")" + command + R"(","availableDecisions":["accept","decline"]}})";
}

struct Harness {
    testing::ValueRecorder<Output> outputs;
    testing::ValueRecorder<std::string> diagnostics;
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(100);
    std::shared_ptr<CodexApprovalSource> source;

    CodexApprovalSource::Options options(const std::filesystem::path& home) {
        CodexApprovalSource::Options o;
        o.home = home;
        o.automaticallyPoll = false;
        o.uptime = [clock = clock] { return clock->load(); };
        o.diagnostic = diagnostics.recording();
        return o;
    }
    void start(CodexApprovalSource::Options o, std::set<std::string> tracked = {"t1"}) {
        source = std::make_shared<CodexApprovalSource>(std::move(o), outputs.recording());
        source->start();
        source->update(std::move(tracked), {});
        tick();
    }
    void tick() {
        source->queue()->sync([&] { source->tick(); });
    }
    bool waitOutput(const std::function<bool(const Output&)>& predicate) { return outputs.waitForLast(predicate); }
    bool waitSubscribed() {
        return waitOutput([](const Output& o) { return o.connected && o.answersSupported && o.subscribedThreadIDs.contains("t1"); });
    }
    PendingApprovalInfo waitApproval() {
        if (!waitOutput([](const Output& o) { return o.approvals.size() == 1; })) {
            ADD_FAILURE() << "no approval";
            return {};
        }
        return outputs.last()->approvals.begin()->second;
    }
    bool sawDiagnostic(const std::string& line) {
        return diagnostics.waitFor([&](const std::vector<std::string>& all) { return std::ranges::find(all, line) != all.end(); });
    }
    ~Harness() {
        if (source) source->queue()->sync([&] { source->stop(); });
    }
};

ApprovalDecisionOutcome decide(CodexApprovalSource& source, const PendingApprovalInfo& info, bool allow,
                               testing::ValueRecorder<ApprovalDecisionOutcome>& outcomes) {
    source.decide(info, allow, outcomes.recording());
    return ApprovalDecisionOutcome::disabled;
}

bool sawDecision(const FakeCodexAppServer& server, const std::string& decision) {
    return testing::waitFor([&] {
        for (const auto& m : server.received(""))
            if (auto* r = m.member("result"); r && r->member("decision") && r->member("decision")->stringValue() == decision)
                return true;
        return false;
    });
}

TEST(CodexApprovalSource, LoopbackWebSocketApprovalIsDeliveredOnceAcrossRestarts) {
    testing::TempFolder home("cxw");
    FakeCodexAppServer server;
    server.setInitializeResult(home.string());
    server.setLoadedThreads({"t1", "t2"});
    server.setThreadStatus("t1", R"({"type":"active","activeFlags":["waitingOnApproval"]})");
    Harness h;
    auto o = h.options(home.path());
    o.webSocketURL = URL::literal(server.url());
    h.start(o);
    ASSERT_TRUE(h.waitSubscribed());
    EXPECT_EQ(h.outputs.last()->loadedThreadIDs, (std::set<std::string>{"t1", "t2"}));
    EXPECT_TRUE(testing::waitFor([&] { return server.received("thread/resume").size() == 1; }));
    EXPECT_EQ(server.received("initialized").size(), 1u);
    EXPECT_EQ(*server.received("initialize").front().member("id"), JSONValue("vazadar-observer-1"));

    server.push(approvalRequest("41"));
    auto info = h.waitApproval();
    EXPECT_EQ(info.commandSummary, "make test");
    EXPECT_TRUE(h.source->queue()->sync([&] { return h.source->canDecide(info); }));
    EXPECT_EQ(h.outputs.last()->states.at("t1").wait, CodexApprovalState::Wait::approval);

    testing::ValueRecorder<ApprovalDecisionOutcome> outcomes;
    decide(*h.source, info, true, outcomes);
    ASSERT_TRUE(sawDecision(server, "accept"));
    EXPECT_TRUE(h.waitOutput([](const Output& o) { return o.approvals.empty(); }));
    server.push(R"({"method":"serverRequest/resolved","params":{"threadId":"t1","requestId":41}})");
    ASSERT_TRUE(outcomes.waitForCount(1));
    EXPECT_EQ(outcomes.all(), std::vector{ApprovalDecisionOutcome::delivered});

    // The same request under a new id is not offered again, on this source or the next.
    server.push(approvalRequest("42"));
    EXPECT_TRUE(h.sawDiagnostic("registry reason=previously-attempted-fingerprint"));
    auto fingerprints = h.source->queue()->sync([&] {
        h.source->stop();
        return h.source->attemptedFingerprints();
    });
    EXPECT_EQ(fingerprints.size(), 1u);

    Harness next;
    auto o2 = next.options(home.path());
    o2.webSocketURL = URL::literal(server.url());
    o2.previousAttemptFingerprints = fingerprints;
    next.start(o2);
    ASSERT_TRUE(next.waitSubscribed());
    server.push(approvalRequest("43"));
    EXPECT_TRUE(next.sawDiagnostic("registry reason=previously-attempted-fingerprint"));
    server.push(approvalRequest("44", "other"));
    auto fresh = next.waitApproval();
    EXPECT_EQ(fresh.commandSummary, "other");
    EXPECT_NE(fresh.requestID, info.requestID);
}

TEST(CodexApprovalSource, ProxyChildBridgesTheControlSocket) {
    testing::TempFolder home("cxp");
    ::chmod(home.path().c_str(), 0700);
    std::filesystem::create_directory(home / "app-server-control");
    ::chmod((home / "app-server-control").c_str(), 0700);
    FakeCodexAppServer server(home / "app-server-control/app-server-control.sock");
    server.setInitializeResult(home.string());
    server.setLoadedThreads({"t1"});
    server.setThreadStatus("t1", R"({"type":"active","activeFlags":["waitingOnApproval"]})");
    testing::TempFolder bin("cxb");
    testing::writeFile(bin / "codex", fakeCodex, std::filesystem::perms(0755));

    Harness h;
    auto o = h.options(home.path());
    o.executable = bin / "codex";
    h.start(o);
    ASSERT_TRUE(h.waitSubscribed());
    EXPECT_EQ(testing::readFile(bin / "codex-args"),
              "app-server proxy --sock " + (home / "app-server-control/app-server-control.sock").string() + "\n" + home.string() + "\n");

    server.push(approvalRequest("7"));
    auto info = h.waitApproval();
    testing::ValueRecorder<ApprovalDecisionOutcome> outcomes;
    decide(*h.source, info, false, outcomes);
    ASSERT_TRUE(sawDecision(server, "decline"));
    // Dropped from the registry without a resolution: sent.
    server.push(R"({"method":"thread/status/changed","params":{"threadId":"t1","status":{"type":"idle"}}})");
    ASSERT_TRUE(outcomes.waitForCount(1));
    EXPECT_EQ(outcomes.all(), std::vector{ApprovalDecisionOutcome::sent});

    h.source->queue()->sync([&] { h.source->stop(); });
    EXPECT_TRUE(h.sawDiagnostic("connection disconnected authority=revoked"));
    EXPECT_FALSE(h.outputs.last()->connected);
}

TEST(CodexApprovalSource, RemoteHostRunsTheProxyThroughSSH) {
    testing::TempFolder remote("cxr");
    std::filesystem::create_directories(remote / ".codex/app-server-control");
    ::chmod((remote / ".codex/app-server-control").c_str(), 0700);
    FakeCodexAppServer server(remote / ".codex/app-server-control/app-server-control.sock");
    server.setInitializeResult((remote / ".codex").string());
    server.setLoadedThreads({"t1"});
    server.setThreadStatus("t1", R"({"type":"active","activeFlags":["waitingOnApproval"]})");
    testing::writeFile(remote / ".local/bin/codex", fakeCodex, std::filesystem::perms(0755));

    Harness h;
    auto o = CodexApprovalSource::Options::remote("me@devbox");
    auto base = h.options("/");
    o.automaticallyPoll = false;
    o.uptime = base.uptime;
    o.diagnostic = base.diagnostic;
    std::vector<std::string> sshArguments;
    // The remote command runs here, with the remote home as HOME.
    o.launchProcess = [&](boost::asio::io_context& context, const CodexProxyCommand& command, PipedChild::Handlers handlers) {
        sshArguments = command.arguments;
        std::map<std::string, std::string> environment{{"HOME", remote.string()}, {"PATH", "/usr/bin:/bin"}};
        return PipedChild::start(context, "/bin/sh", {"-c", command.arguments.back()}, environment, std::move(handlers));
    };
    h.start(o);
    ASSERT_TRUE(h.waitSubscribed());
    EXPECT_EQ(sshArguments, CodexApprovalEndpoint::sshArguments("me@devbox", "/"));
    server.push(approvalRequest("1"));
    auto approval = h.waitApproval();
    ASSERT_TRUE(approval.appServerTarget);
    EXPECT_EQ(approval.appServerTarget->host, "me@devbox");
}

TEST(CodexApprovalSource, HomeGateAndUserAgentGate) {
    testing::TempFolder home("cxg");
    std::filesystem::create_directory(home / "real");
    std::filesystem::create_directory_symlink(home / "real", home / "link");
    FakeCodexAppServer server;
    server.setLoadedThreads({"t1"});
    {
        server.setInitializeResult((home / "real").string(), std::nullopt);
        Harness h;
        auto o = h.options(home / "link");
        o.webSocketURL = URL::literal(server.url());
        h.start(o);
        ASSERT_TRUE(h.waitOutput([](const Output& o) { return o.connected && o.loadedThreadIDs.contains("t1"); }));
        EXPECT_FALSE(h.outputs.last()->answersSupported);
        auto lines = h.diagnostics.all();
        EXPECT_EQ(std::ranges::count(lines, std::string("initialize userAgentPresent=false userAgentGate=false answersEnabled=true answersSupported=false")), 2);
        EXPECT_TRUE(testing::waitFor([&] { return server.received("thread/read").size() == 1; }));
        EXPECT_TRUE(server.received("thread/resume").empty());
    }
    {
        server.setInitializeResult("/elsewhere", "agent\n");
        Harness h;
        auto o = h.options(home / "real");
        o.webSocketURL = URL::literal(server.url());
        h.start(o);
        EXPECT_TRUE(h.sawDiagnostic("initialize homeGate=false"));
        auto lines = h.diagnostics.all();
        EXPECT_EQ(std::ranges::count(lines, std::string("connection disconnected authority=revoked")), 0);
        EXPECT_EQ(lines.front(), "initialize userAgentPresent=true userAgentGate=false answersEnabled=true answersSupported=false");
    }
}

TEST(CodexApprovalSource, LoopbackListenerOfAnotherUserIsNeverSpokenTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a socket of another uid";
    // A listener created under another uid, as another local user would run it.
    ASSERT_EQ(::seteuid(65534), 0);
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::seteuid(0), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    testing::TempFolder home("cxu");
    Harness h;
    auto o = h.options(home.path());
    o.webSocketURL = URL::literal("ws://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    h.start(o);
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char byte = 0;
    // The client hangs up without sending its upgrade request.
    EXPECT_EQ(::read(peer, &byte, 1), 0);
    ::close(peer);
    ::close(listener);
    EXPECT_FALSE(h.outputs.last().value_or(Output{}).connected);
}

TEST(CodexApprovalSource, RefusedEndpointsNeverConnect) {
    testing::TempFolder home("cxn");
    for (std::string endpoint : {"invalid://endpoint", "wss://127.0.0.1:1", "ws://10.1.2.3:80", "/tmp/app.sock"}) {
        Harness h;
        auto o = h.options(home.path());
        o.setEndpoint(endpoint);
        if (!o.webSocketURL) o.webSocketURL = URL::literal(endpoint);
        std::atomic<int> launches{0};
        o.launchProcess = [&](auto&, const auto&, auto) -> std::expected<std::unique_ptr<PipedChild>, int> {
            ++launches;
            return std::unexpected(1);
        };
        h.start(o);
        h.tick();
        EXPECT_TRUE(h.outputs.waitForCount(1)) << endpoint;
        EXPECT_FALSE(h.outputs.last()->connected);
        EXPECT_EQ(launches.load(), 0);
    }
}

TEST(CodexApprovalSource, FailedLaunchesBackOff) {
    testing::TempFolder home("cxl");
    ::chmod(home.path().c_str(), 0700);
    std::filesystem::create_directory(home / "app-server-control");
    ::chmod((home / "app-server-control").c_str(), 0700);
    FakeCodexAppServer server(home / "app-server-control/app-server-control.sock");
    Harness h;
    auto o = h.options(home.path());
    o.executable = "/bin/true";
    std::vector<double> launches;
    o.launchProcess = [&](auto&, const auto&, auto) -> std::expected<std::unique_ptr<PipedChild>, int> {
        launches.push_back(h.clock->load());
        return std::unexpected(1);
    };
    h.start(o);
    for (double t : {100.5, 101.0, 102.0, 102.9, 103.0, 106.9, 107.0}) {
        h.clock->store(t);
        h.tick();
    }
    EXPECT_EQ(launches, (std::vector<double>{100, 101, 103, 107}));
}

TEST(CodexApprovalSource, UnansweredUpgradeTimesOut) {
    testing::TempFolder home("cxt");
    ::chmod(home.path().c_str(), 0700);
    std::filesystem::create_directory(home / "app-server-control");
    ::chmod((home / "app-server-control").c_str(), 0700);
    FakeCodexAppServer server(home / "app-server-control/app-server-control.sock");
    Harness h;
    auto o = h.options(home.path());
    o.executable = "/bin/cat";  // echoes the upgrade request, never answers it
    int launches = 0;
    o.launchProcess = [&](boost::asio::io_context& context, const CodexProxyCommand& command, PipedChild::Handlers handlers) {
        ++launches;
        return PipedChild::start(context, "/bin/sleep", {"30"}, command.environment, std::move(handlers));
    };
    h.start(o);
    EXPECT_EQ(launches, 1);
    h.clock->store(105);
    h.tick();
    EXPECT_EQ(launches, 1);
    h.clock->store(105.5);
    h.tick();  // times out and disconnects
    h.clock->store(106.5);
    h.tick();
    EXPECT_EQ(launches, 2);
}

TEST(CodexApprovalSource, LinesSplitAndJoinedAlikeAndDecisionsInFlightEndOnDisconnect) {
    testing::TempFolder home("cxf");
    FakeCodexAppServer server;
    server.setInitializeResult(home.string());
    server.setLoadedThreads({"t1"});
    server.setThreadStatus("t1", R"({"type":"active","activeFlags":["waitingOnApproval"]})");
    Harness h;
    auto o = h.options(home.path());
    o.webSocketURL = URL::literal(server.url());
    h.start(o);
    ASSERT_TRUE(h.waitSubscribed());
    // Two JSON lines in one message.
    server.push(approvalRequest("1", "one") + "\n" + approvalRequest("2", "two"));
    ASSERT_TRUE(h.waitOutput([](const Output& o) { return o.approvals.size() == 2; }));

    testing::ValueRecorder<ApprovalDecisionOutcome> outcomes;
    const auto approvals = h.outputs.last()->approvals;
    for (const auto& [id, info] : approvals) h.source->decide(info, true, outcomes.recording());
    ASSERT_TRUE(testing::waitFor([&] { return server.received("").size() == 2; }));
    h.source->queue()->sync([&] { h.source->stop(); });
    ASSERT_TRUE(outcomes.waitForCount(2));
    EXPECT_EQ(outcomes.all(), (std::vector{ApprovalDecisionOutcome::unknownRequest, ApprovalDecisionOutcome::unknownRequest}));
    EXPECT_FALSE(h.outputs.last()->connected);
    EXPECT_TRUE(h.outputs.last()->approvals.empty());
}

TEST(CodexApprovalSource, APingIsAnsweredWithAMaskedPong) {
    testing::TempFolder home("cxq");
    ::chmod(home.path().c_str(), 0700);
    std::filesystem::create_directory(home / "app-server-control");
    ::chmod((home / "app-server-control").c_str(), 0700);
    FakeCodexAppServer server(home / "app-server-control/app-server-control.sock");
    testing::TempFolder bin("cxk");
    // A proxy that accepts any upgrade, pings with three bytes and keeps what the client sends.
    testing::writeFile(bin / "codex", R"(#!/usr/bin/python3
import base64, hashlib, os, sys
request = b""
while b"\r\n\r\n" not in request:
    request += os.read(0, 65536)
key = [l.split(b": ")[1] for l in request.split(b"\r\n") if l.lower().startswith(b"sec-websocket-key")][0]
accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
os.write(1, b"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
os.write(1, b"\x89\x03abc")
out = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sent"), "wb")
while True:
    data = os.read(0, 65536)
    if not data:
        break
    out.write(data)
    out.flush()
)", std::filesystem::perms(0755));
    Harness h;
    auto o = h.options(home.path());
    o.executable = bin / "codex";
    h.start(o);
    // The initialize request (a masked text frame) and then the pong, in either order.
    auto pongFrom = [](const std::string& bytes) -> std::optional<std::string> {
        size_t at = 0;
        while (at + 2 <= bytes.size()) {
            const auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
            size_t length = b1 & 0x7F, header = 2;
            if (length == 126) {
                if (at + 4 > bytes.size()) return std::nullopt;
                length = (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
                header = 4;
            }
            if (!(b1 & 0x80) || at + header + 4 + length > bytes.size()) return std::nullopt;
            if (b0 == 0x8A) {
                std::string payload = bytes.substr(at + header + 4, length);
                for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ bytes[at + header + i % 4]);
                return payload;
            }
            at += header + 4 + length;
        }
        return std::nullopt;
    };
    std::optional<std::string> pong;
    ASSERT_TRUE(testing::waitFor([&] {
        std::error_code error;
        if (!std::filesystem::exists(bin / "sent", error)) return false;
        pong = pongFrom(testing::readFile(bin / "sent"));
        return pong.has_value();
    }));
    EXPECT_EQ(*pong, "abc");
}

}  // namespace
}  // namespace vazadar
