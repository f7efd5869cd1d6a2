// The desktop bus source's connection: trust checks, initialize, framing in both directions,
// deadlines, back-off and the switch-off.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/VazadarSessions/Sources/Codex/CodexDesktopBusTestSupport.hpp"

namespace vazadar::testing {
namespace {

using Source = CodexDesktopBusSource;

TEST_F(DesktopBusTest, ConnectsOnlyToASocketInAPrivateFolderOfOurs) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& socket)> setUp;
        bool connects;
    };
    const std::vector<Case> cases = {
        {"folder 0700", [](const auto&) {}, true},
        {"folder 0755", [](const auto& s) { ::chmod(s.parent_path().c_str(), 0755); }, false},
        {"folder 0710", [](const auto& s) { ::chmod(s.parent_path().c_str(), 0710); }, false},
        {"socket of another user", [](const auto& s) { ASSERT_EQ(::lchown(s.c_str(), otherUserID(), -1), 0); }, false},
        {"folder of another user",
         [](const auto& s) { ASSERT_EQ(::lchown(s.parent_path().c_str(), otherUserID(), -1), 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bus = std::make_unique<FakeDesktopBus>(home.path());
        ::chmod(bus->socketPath().parent_path().c_str(), 0700);
        ::lchown(bus->socketPath().parent_path().c_str(), ::geteuid(), -1);
        c.setUp(bus->socketPath());
        make();
        tick();
        EXPECT_EQ(Access::attempts(*source) == 1, c.connects);
        EXPECT_EQ(bus->accept(c.connects ? 10 : 0), c.connects);
        source->queue()->sync([&] { source->stop(); });
        source.reset();
    }
}

TEST_F(DesktopBusTest, ALinkToTheSocketOrItsFolderIsNeverFollowed) {
    auto linkedSocket = home / "linked.sock";
    std::filesystem::create_symlink(bus->socketPath(), linkedSocket);
    auto linkedFolder = home / "linked-ipc";
    std::filesystem::create_directory_symlink(bus->socketPath().parent_path(), linkedFolder);
    for (const auto& path : {linkedSocket, linkedFolder / "ipc.sock"}) {
        SCOPED_TRACE(path.string());
        make([&](Source::Options& o) { o.socket = path; });
        tick();
        EXPECT_EQ(Access::attempts(*source), 0);
        source->queue()->sync([&] { source->stop(); });
        source.reset();
    }
}

TEST_F(DesktopBusTest, InitializesThenFollowsEveryTarget) {
    make();
    source->updateTargets({{"T1", "local", std::nullopt}});
    tick();
    ASSERT_TRUE(bus->accept());
    auto initialize = bus->read();
    ASSERT_TRUE(initialize);
    EXPECT_EQ(initialize->member("type")->stringValue(), "request");
    EXPECT_EQ(initialize->member("sourceClientId")->stringValue(), "initializing-client");
    EXPECT_EQ(initialize->member("method")->stringValue(), "initialize");
    EXPECT_EQ(initialize->member("version"), nullptr);
    EXPECT_EQ(*initialize->member("params"), JSONValue(JSONValue::Object{{"clientType", "vazadar"}}));
    EXPECT_EQ(initialize->member("requestId")->stringValue()->size(), 36u);
    EXPECT_FALSE(last().connected);

    bus->send(JSONValue::Object{{"type", "response"},
                                {"requestId", *initialize->member("requestId")},
                                {"method", "initialize"},
                                {"resultType", "success"},
                                {"result", JSONValue::Object{{"clientId", "me"}}}});
    auto following = bus->readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_EQ(following->member("sourceClientId")->stringValue(), "me");
    EXPECT_EQ(following->member("version")->intValue(), 1);
    EXPECT_EQ(*following->member("params"),
              JSONValue(JSONValue::Object{{"conversationId", "T1"}, {"hostId", "local"}, {"following", true}}));
    EXPECT_TRUE(last().connected);
}

TEST_F(DesktopBusTest, InitializeResponsesTheSourceDoesNotAcceptSwitchItOff) {
    struct Case {
        const char* name;
        std::optional<JSONValue> version;
        std::string clientID;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"no version", std::nullopt, "me", true},
        {"version 0", JSONValue(0), "me", true},
        {"version 1", JSONValue(1), "me", false},
        {"empty client id", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        tick();
        ASSERT_TRUE(bus->accept());
        auto request = bus->read();
        ASSERT_TRUE(request);
        JSONValue::Object response{{"type", "response"},
                                   {"requestId", *request->member("requestId")},
                                   {"method", "initialize"},
                                   {"resultType", "success"},
                                   {"result", JSONValue::Object{{"clientId", c.clientID}}}};
        if (c.version) response["version"] = *c.version;
        bus->send(response);
        if (c.accepted) {
            EXPECT_TRUE(waitOutput([](const auto& o) { return o.connected; }));
        } else {
            EXPECT_TRUE(bus->waitClosed());
            EXPECT_TRUE(Access::disabled(*source));
        }
        source->queue()->sync([&] { source->stop(); });
        source.reset();
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(incompatible, std::vector<std::string>(2, Source::incompatibleMessage));
}

TEST_F(DesktopBusTest, FramesAreReassembledAcrossReceivesAndHandledInOrder) {
    make();
    connect();
    // Two discovery requests: the first split byte by byte (length prefix included), the
    // second arriving together with the last byte of the first.
    std::string first = FakeDesktopBus::frame(R"({"type":"client-discovery-request","requestId":"a"})");
    std::string second = FakeDesktopBus::frame(R"({"type":"client-discovery-request","requestId":"b"})");
    for (size_t i = 0; i + 1 < first.size(); ++i) bus->writeRaw(first.substr(i, 1));
    bus->writeRaw(first.substr(first.size() - 1) + second);
    auto a = bus->read();
    auto b = bus->read();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, JSONValue(JSONValue::Object{{"type", "client-discovery-response"},
                                              {"requestId", "a"},
                                              {"response", JSONValue::Object{{"canHandle", false}}}}));
    EXPECT_EQ(b->member("requestId")->stringValue(), "b");
}

TEST_F(DesktopBusTest, FrameLengthsDecideBetweenDispatchSkipAndDisconnect) {
    struct Case {
        const char* name;
        uint32_t length;
        bool keepsConnection;
    };
    const std::vector<Case> cases = {
        {"zero", 0, false},
        {"one byte, not an object", 1, true},
        {"above 2^28", 268435457u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        connect({});
        std::string bytes{char(c.length & 0xff), char(c.length >> 8 & 0xff), char(c.length >> 16 & 0xff),
                          char(c.length >> 24 & 0xff)};
        if (c.length == 1) bytes += "7";
        bus->writeRaw(bytes);
        if (c.keepsConnection) EXPECT_TRUE(bus->barrier());
        else EXPECT_TRUE(bus->waitClosed());
        source->queue()->sync([&] { source->stop(); });
        source.reset();
    }
}

TEST_F(DesktopBusTest, AnOversizedFrameIsSkippedThenTheNextFrameIsHandled) {
    make();
    connect({"T1", "T2"});
    cover("T1", 1, {});
    cover("T2", 1, {});
    // 32 MiB + 1 bytes naming T1 in its route: only T1 expires.
    std::string head = R"({"type":"broadcast","method":"thread-stream-state-changed","version":11,)"
                       R"("params":{"conversationId":"T1","hostId":"local","change":{"pad":")";
    std::string tail = R"("}}})";
    size_t length = Source::maxHeldFrame + 1;
    std::string payload = head + std::string(length - head.size() - tail.size(), 'x') + tail;
    std::string next = FakeDesktopBus::frame(R"({"type":"client-discovery-request","requestId":"after"})");
    bus->writeRaw(FakeDesktopBus::frame(payload) + next);
    auto following = bus->readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_EQ(*following->member("params"),
              JSONValue(JSONValue::Object{{"conversationId", "T1"}, {"hostId", "local"}, {"following", false}}));
    auto after = bus->readUntil("client-discovery-response");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->member("requestId")->stringValue(), "after");
    EXPECT_TRUE(onQueue([&] { return Access::isExpired(*source, "T1"); }));
    EXPECT_FALSE(onQueue([&] { return Access::isExpired(*source, "T2"); }));
}

TEST_F(DesktopBusTest, WithoutAnInitializeResponseTheFirstTickAfterTheDeadlineDisconnects) {
    make();
    tick();
    ASSERT_TRUE(bus->accept());
    ASSERT_TRUE(bus->read());
    advance(5);
    tick();  // exactly at the deadline: still waiting
    EXPECT_TRUE(bus->connected());
    advance(0.5);
    tick();
    EXPECT_TRUE(bus->waitClosed());
    EXPECT_FALSE(last().connected);
}

TEST_F(DesktopBusTest, FailedConnectAttemptsBackOff) {
    make();
    bus.reset();  // the socket file stays, nobody listens
    std::vector<int64_t> attemptsAt;
    for (int step = 0; step <= 14; ++step) {
        tick();
        attemptsAt.push_back(Access::attempts(*source));
        advance(1);
    }
    // Attempts at 0, 1, 3, 7 s, then 8 s later (back-off 1, 2, 4, 8).
    EXPECT_EQ(attemptsAt[0], 1);
    EXPECT_EQ(attemptsAt[1], 2);
    EXPECT_EQ(attemptsAt[2], 2);
    EXPECT_EQ(attemptsAt[3], 3);
    EXPECT_EQ(attemptsAt[6], 3);
    EXPECT_EQ(attemptsAt[7], 4);
    EXPECT_EQ(attemptsAt[14], 4);
}

TEST_F(DesktopBusTest, AForeignStateVersionSwitchesOffUntilTheNextStart) {
    make();
    connect();
    auto message = snapshotMessage("T1", "owner", 1, {});
    JSONValue::Object changed = *message.objectValue();
    changed["version"] = 12;
    bus->send(changed);
    EXPECT_TRUE(bus->waitClosed());
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(incompatible, std::vector<std::string>{Source::incompatibleMessage});
    }
    int64_t before = Access::attempts(*source);
    advance(30);
    tick();
    EXPECT_EQ(Access::attempts(*source), before);
    onQueue([&] { source->stop(); });
    source->start();
    tick();
    EXPECT_TRUE(bus->accept());
}

TEST_F(DesktopBusTest, StopAnnouncesUnfollowingBeforeClosing) {
    make();
    connect({"T1"});
    onQueue([&] { source->stop(); });
    auto following = bus->readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_EQ(following->member("params")->member("following")->boolValue(), false);
    EXPECT_TRUE(bus->waitClosed());
}

TEST_F(DesktopBusTest, PublishesOnlyChanges) {
    make();
    connect();
    size_t before = outputCount();
    onQueue([&] { source->tick(); });
    onQueue([&] { source->tick(); });
    EXPECT_EQ(outputCount(), before);
}

}  // namespace
}  // namespace vazadar::testing
