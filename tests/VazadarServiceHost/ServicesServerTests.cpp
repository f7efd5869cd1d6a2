#include "VazadarServiceHost/Server/ServicesServer.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Server/ServiceWireLines.hpp"
#include "tests/VazadarServiceHost/ServicesFixture.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::HookSocketClient;

class ServicesServerTest : public testing::ServicesFixture {
protected:
    // What the server sent before closing, or "(open)" when it kept the connection open (a
    // marker request on it is answered).
    std::string outcomeOfHello(const std::string& helloLine) {
        auto client = HookSocketClient::unixSocket(socketPath());
        EXPECT_TRUE(client.connected());
        client.write(helloLine);
        auto line = client.readLine();
        if (!line) return "(nothing)";
        if (*line == welcomeLine()) return "welcome";
        EXPECT_TRUE(client.closedWithoutMore()) << *line;
        return *line;
    }
    static std::string refusal(const std::string& code, const std::string& message) {
        return R"({"code":")" + code + R"(","message":")" + message + R"(","type":"error"})";
    }
    static std::string helloWith(const Registration& r, const std::string& extra, const std::string& protocol = "1",
                                 const std::string& version = productVersion) {
        return R"({"type":"hello","registration":")" + r.id + R"(","secret":")" + r.secret + R"(","protocol":)" + protocol +
               R"(,"productVersion":")" + version + "\"" + extra + "}\n";
    }
};

TEST_F(ServicesServerTest, HandShakeTable) {
    startServer();
    const Registration crosstalk = registration({"crosstalk"});
    const Registration spawn = registration({"spawn"});
    const Registration native = registration({"native"});
    Registration revoked = registration({"memory"});
    ASSERT_TRUE(store->revoke(revoked.id));
    Registration wrongLast = crosstalk;
    wrongLast.secret.back() = wrongLast.secret.back() == 'A' ? 'B' : 'A';
    Registration longer = crosstalk;
    longer.secret += "x";
    Registration shorter = crosstalk;
    shorter.secret.pop_back();
    Registration unknown = crosstalk;
    unknown.id = "reg_unknown";
    Registration traversal = crosstalk;
    traversal.id = "../evil";
    testing::writeFile(folder() / "evil.json",
                       R"({"id":"../evil","secret":")" + crosstalk.secret + R"(","modules":["crosstalk"]})",
                       fs::perms(0600));

    const std::string malformed = refusal("auth_failed", "malformed hello");
    const std::string refused = refusal("auth_failed", "handshake refused");
    struct Case {
        const char* name;
        std::string hello;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"not JSON", "hello\n", malformed},
        {"empty line", "\n", malformed},
        {"array", "[1]\n", malformed},
        {"wrong type", R"({"type":"helo","registration":"r","secret":"s","protocol":1,"productVersion":"1.4.0"})" "\n", malformed},
        {"protocol as text", R"({"type":"hello","registration":"r","secret":"s","protocol":"1","productVersion":"1.4.0"})" "\n", malformed},
        {"protocol not whole", R"({"type":"hello","registration":"r","secret":"s","protocol":1.5,"productVersion":"1.4.0"})" "\n", malformed},
        {"secret missing", R"({"type":"hello","registration":"r","protocol":1,"productVersion":"1.4.0"})" "\n", malformed},
        {"version not text", R"({"type":"hello","registration":"r","secret":"s","protocol":1,"productVersion":1})" "\n", malformed},
        {"not UTF-8", "{\"type\":\"hello\xff\"}\n", refusal("auth_failed", "lines must be UTF-8 JSON")},
        {"protocol first", helloWith(wrongLast, "", "2", "9.9"), refusal("protocol_mismatch", "handshake refused")},
        {"version before registration", helloWith(unknown, "", "1", "1.4.1"), refusal("version_mismatch", "handshake refused")},
        {"unknown registration", hello(unknown) + "\n", refused},
        {"identifier leaving the folder", hello(traversal) + "\n", refused},
        {"revoked", hello(revoked) + "\n", refused},
        {"secret differs at the end", hello(wrongLast) + "\n", refused},
        {"secret one longer", hello(longer) + "\n", refused},
        {"secret one shorter", hello(shorter) + "\n", refused},
        {"its module", hello(crosstalk, "crosstalk") + "\n", "welcome"},
        {"another module", hello(crosstalk, "spawn") + "\n", refused},
        {"native module named", hello(native, "native") + "\n", refused},
        {"no module", hello(spawn) + "\n", "welcome"},
        {"module not text", helloWith(spawn, R"(,"module":5)"), "welcome"},
        {"native without a check", hello(native) + "\n", "welcome"},
        {"protocol written 1.0", helloWith(spawn, "", "1.0"), "welcome"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcomeOfHello(c.hello), c.expected) << c.name;
    const auto counters = server->counters();
    EXPECT_EQ(counters.authenticated, 5);
    EXPECT_EQ(counters.rejectedHello, static_cast<int64_t>(cases.size()) - 5);
    EXPECT_EQ(counters.requestsHandled, 0);
    EXPECT_EQ(counters.rejectedPeerUID, 0);
}

TEST_F(ServicesServerTest, TheNativePeerCheckDecidesOnlyForTheNativeRegistration) {
    startServer();
    const Registration native = registration({"native"});
    const Registration spawn = registration({"spawn"});
    std::vector<int> checkedDescriptors;
    bool verdict = false;
    server->setNativePeerCheck([&](int fd) {
        checkedDescriptors.push_back(fd);
        return verdict;
    });
    EXPECT_EQ(outcomeOfHello(hello(native) + "\n"), refusal("auth_failed", "handshake refused"));
    EXPECT_EQ(outcomeOfHello(hello(spawn) + "\n"), "welcome");
    EXPECT_EQ(outcomeOfHello(hello(spawn, "spawn") + "\n"), "welcome");
    server->queue().sync([&] { verdict = true; });
    EXPECT_EQ(outcomeOfHello(hello(native) + "\n"), "welcome");
    EXPECT_EQ(server->queue().sync([&] { return checkedDescriptors.size(); }), 2u);
    for (int fd : checkedDescriptors) EXPECT_GE(fd, 0);
}

TEST_F(ServicesServerTest, ConnectionsAreNamedInAcceptOrderAndRequestsCarryTheirPeer) {
    startServer();
    const Registration native = registration({"native"});
    const Registration memory = registration({"memory", "crosstalk"});
    EXPECT_EQ(outcomeOfHello("nope\n"), refusal("auth_failed", "malformed hello"));
    auto first = welcomed(native);
    EXPECT_EQ(outcomeOfHello("nope\n"), refusal("auth_failed", "malformed hello"));
    auto second = welcomed(memory, "memory");
    auto third = welcomed(memory);

    first.writeLine(request(JSONValue(1), "echo", {{"a", JSONValue("x/y")}}));
    EXPECT_EQ(first.readLine(), R"({"jsonrpc":"2.0","id":1,"result":{"peer":{"connection":"c1","kind":"native"},"params":{"a":"x/y"}}})");
    second.writeLine(request(JSONValue("two"), "echo"));
    EXPECT_EQ(second.readLine(),
              R"({"jsonrpc":"2.0","id":"two","result":{"peer":{"connection":"c2","kind":"mcp","module":"memory","registration":")" +
                  memory.id + R"("},"params":{}}})");
    third.writeLine(request(JSONValue(3), "echo"));
    EXPECT_EQ(third.readLine(), R"({"jsonrpc":"2.0","id":3,"result":{"peer":{"connection":"c3","kind":"mcp","module":null,"registration":")" +
                                    memory.id + R"("},"params":{}}})");
    // A second hello after the welcome is a request like any other.
    first.writeLine(hello(native));
    EXPECT_EQ(first.readLine(), R"({"jsonrpc":"2.0","id":null,"result":{}})");
    EXPECT_EQ(server->counters().requestsHandled, 4);
}

TEST_F(ServicesServerTest, LinesAndLimits) {
    startServer();
    const Registration r = registration({"spawn"});
    auto client = welcomed(r, "spawn");

    // Two requests in one write, then one split over three writes.
    client.write(request(JSONValue(1), "echo") + "\n" + request(JSONValue(2), "other") + "\n");
    EXPECT_EQ(client.readLine(), R"({"jsonrpc":"2.0","id":1,"result":{"peer":{"connection":"c1","kind":"mcp","module":"spawn","registration":")" +
                                     r.id + R"("},"params":{}}})");
    EXPECT_EQ(client.readLine(), R"({"jsonrpc":"2.0","id":2,"result":{"method":"other"}})");
    const std::string split = request(JSONValue(3), "other");
    client.write(split.substr(0, 5));
    client.write(split.substr(5, 10));
    client.write(split.substr(15) + "\n");
    EXPECT_EQ(client.readLine(), R"({"jsonrpc":"2.0","id":3,"result":{"method":"other"}})");

    // Lines the dispatcher refuses, a silent notification (the next reply comes first), and
    // replies around the wire budget.
    client.writeLine("[1,2]");
    EXPECT_EQ(client.readLine(), R"({"error":{"code":-32050,"message":"request is not a JSON object"},"id":null,"jsonrpc":"2.0"})");
    client.writeLine(request(JSONValue(), "silent"));
    client.writeLine(request(JSONValue(4), "sized", {{"bytes", JSONValue(262143)}}));
    auto fits = client.readLine();
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->size(), 262143u);
    EXPECT_TRUE(fits->starts_with(R"({"jsonrpc":"2.0","id":4,"result":"xxx)"));
    auto overBudget = [](const std::string& id) {
        return R"({"error":{"code":-32050,"data":{"category":"SERVICE_UNAVAILABLE","retryable":true},)"
               R"("message":"response exceeds the wire budget"},"id":)" + id + R"(,"jsonrpc":"2.0"})";
    };
    client.writeLine(request(JSONValue(5), "sized", {{"bytes", JSONValue(262144)}}));
    EXPECT_EQ(client.readLine(), overBudget("5"));
    client.writeLine(request(JSONValue("s/6"), "sized", {{"bytes", JSONValue(300000)}}));
    EXPECT_EQ(client.readLine(), overBudget(R"("s/6")"));
    EXPECT_EQ(server->counters().requestsHandled, 8);

    // An over-long reply without a usable id closes the connection without a word.
    client.writeLine(request(JSONValue(JSONValue::Array{}), "sized", {{"bytes", JSONValue(262200)}}));
    EXPECT_TRUE(client.closedWithoutMore());
}

TEST_F(ServicesServerTest, ConnectionClosingLimits) {
    startServer();
    const Registration r = registration({"spawn"});
    struct Case {
        const char* name;
        std::string bytes;
        std::string before;  // the lines expected before the close ("" for none)
    };
    const std::string oneMiB(ServiceWireLines::maxInboundLineBytes, 'x');
    const std::vector<Case> cases{
        {"unfinished line over 1 MiB", oneMiB + "x", ""},
        {"non-UTF-8 line", "{\"a\":\"\xc3\x28\"}\n", R"({"code":"auth_failed","message":"lines must be UTF-8 JSON","type":"error"})"},
        {"non-UTF-8 after good lines", request(JSONValue(1), "other") + "\n\xfe\n",
         R"({"jsonrpc":"2.0","id":1,"result":{"method":"other"}})" "\n"
         R"({"code":"auth_failed","message":"lines must be UTF-8 JSON","type":"error"})"},
    };
    for (const auto& c : cases) {
        auto client = welcomed(r, "spawn");
        ASSERT_TRUE(client.write(c.bytes)) << c.name;
        auto rest = client.readToEnd();
        ASSERT_TRUE(rest) << c.name;
        EXPECT_EQ(*rest, c.before.empty() ? "" : c.before + "\n") << c.name;
    }
    // Exactly 1 MiB unfinished stays open; its line feed makes it a line.
    auto client = welcomed(r, "spawn");
    ASSERT_TRUE(client.write(oneMiB));
    ASSERT_TRUE(client.write("\n"));
    EXPECT_EQ(client.readLine(), R"({"error":{"code":-32050,"message":"request is not a JSON object"},"id":null,"jsonrpc":"2.0"})");
    EXPECT_TRUE(testing::waitFor([&] { return historyOf("closeConnection").size() == 3; }));
}

TEST_F(ServicesServerTest, ASlowReaderIsClosedWhenItsQueuedOutputPassesTheBudget) {
    startServer();
    const Registration r = registration({"spawn"});
    auto client = welcomed(r, "spawn");
    // Replies of 200 KB pile up unread until the queue would pass 256 KiB.
    const int sent = 40;
    std::string requests;
    for (int i = 0; i < sent; ++i) requests += request(JSONValue(i), "sized", {{"bytes", JSONValue(200000)}}) + "\n";
    ASSERT_TRUE(client.write(requests));
    ASSERT_TRUE(testing::waitFor([&] { return historyOf("closeConnection").size() == 1; }));
    auto everything = client.readToEnd();
    ASSERT_TRUE(everything);
    const auto lines = std::count(everything->begin(), everything->end(), '\n');
    EXPECT_LT(lines, sent);
}

TEST_F(ServicesServerTest, ClosedConnectionsReachTheDispatcherOnlyWhenAuthenticated) {
    startServer();
    const Registration r = registration({"crosstalk"});
    {
        auto silent = HookSocketClient::unixSocket(socketPath());
        ASSERT_TRUE(silent.connected());
    }
    {
        auto client = welcomed(r, "crosstalk");
        client.writeLine(request(JSONValue(1), "other"));
        ASSERT_TRUE(client.readLine());
    }
    EXPECT_TRUE(testing::waitFor([&] { return historyOf("closeConnection") == std::vector<std::string>{"c1"}; }));
    // A barrier behind the silent client's close: nobody else was reported.
    auto marker = welcomed(r, "crosstalk");
    EXPECT_EQ(historyOf("closeConnection"), std::vector<std::string>{"c1"});
}

TEST_F(ServicesServerTest, SocketPathsAndWhatOccupiesThem) {
    startCore();
    auto make = [&](const std::string& path) { return ServicesServer::create(settingsFor(path)); };
    // 103 bytes bind; 104 are refused before anything is touched.
    const std::string base = (folder() / "s").string() + "/";
    const std::string longest = base + std::string(103 - base.size(), 'a');
    ASSERT_EQ(longest.size(), 103u);
    auto bound = make(longest);
    ASSERT_TRUE(bound) << bound.error().description();
    EXPECT_EQ(testing::permissionsOf(longest), 0600u);
    EXPECT_EQ(testing::permissionsOf(folder() / "s"), 0700u);
    auto tooLong = make((folder() / "t").string() + "/" + std::string(103 - base.size() + 1, 'a'));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().description(), "services socket: socket path longer than 103 bytes");
    EXPECT_FALSE(fs::exists(folder() / "t"));
    EXPECT_EQ(make("").error().description(), "services socket: socket path longer than 103 bytes");

    // A live helper on the path is left alone; a regular file is refused and kept.
    auto second = make(longest);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().description(), "services socket: another process is listening on " + longest);
    EXPECT_TRUE(HookSocketClient::unixSocket(longest).connected());
    testing::writeFile(folder() / "file.sock", "x");
    auto onFile = make((folder() / "file.sock").string());
    ASSERT_FALSE(onFile);
    EXPECT_EQ(onFile.error().description(), "services socket: " + (folder() / "file.sock").string() + " exists and is not a socket");
    EXPECT_EQ(testing::readFile(folder() / "file.sock"), "x");

    // A socket left by a dead helper is replaced.
    const std::string stale = socketPath();
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, stale.data(), stale.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    auto replaced = make(stale);
    ASSERT_TRUE(replaced) << replaced.error().description();
    EXPECT_TRUE(HookSocketClient::unixSocket(stale).connected());
}

TEST_F(ServicesServerTest, PeersOfAnotherUserAreClosedBeforeAByteIsRead) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    startServer();
    // Open the way for the other user after the listener checked its folder.
    ASSERT_EQ(::chmod(folder().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socketPath().c_str(), 0666), 0);
    const Registration r = registration({"native"});
    const std::string helloLine = hello(r) + "\n";
    const std::string path = socketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const uid_t other = testing::otherUserID();
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(other) != 0 || ::setuid(other) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        (void)::send(fd, helloLine.data(), helloLine.size(), MSG_NOSIGNAL);
        char byte;
        // Closed with the hello unread: the end of the stream or a reset, never a byte.
        ssize_t n = ::read(fd, &byte, 1);
        ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto counters = server->counters();
    EXPECT_EQ(counters.rejectedPeerUID, 1);
    EXPECT_EQ(counters.authenticated, 0);
    EXPECT_EQ(counters.rejectedHello, 0);
    // Our own user still gets in.
    auto client = welcomed(r);
    EXPECT_EQ(server->counters().authenticated, 1);
}

}  // namespace
}  // namespace vazadar
