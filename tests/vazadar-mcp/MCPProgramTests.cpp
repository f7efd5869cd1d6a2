// The real vazadar-mcp over pipes: local answers while the services are away, the real
// services server with small test cores once they are there, and a raw listener for the
// hand-shakes and answers the real server never sends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "tests/VazadarServiceHost/ServicesFixture.hpp"
#include "tests/vazadar-mcp/MCPProcess.hpp"
#include "tests/vazadar-mcp/RawServicesListener.hpp"
#include "vazadar-mcp/Facade.hpp"
#include "vazadar-mcp/Replies.hpp"
#include "vazadar-mcp/StrictJSONScanner.hpp"
#include "vazadar-mcp/ToolCatalogue.hpp"

namespace vazadar::mcp {
namespace {

namespace fs = std::filesystem;
using testing::MCPProcess;
using testing::RawConnection;
using testing::RawServicesListener;

std::string call(const std::string& id, const std::string& method, const std::string& params = "{}") {
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + R"(","params":)" + params + "}";
}

std::string unavailable(const std::string& id) { return Replies::serviceUnavailableError(id); }

constexpr const char* welcome = R"({"type":"welcome","protocol":1,"productVersion":"0.2.12"})";

class MCPProgramTest : public testing::ServicesFixture {
protected:
    void SetUp() override {
        fs::create_directories(home.path() / ".local" / "share" / "Vazadar");
        fs::create_symlink(temp.path(), services());
    }
    fs::path services() const { return home.path() / ".local" / "share" / "Vazadar" / "services"; }
    std::string mcpSocketPath() const { return (services() / "vazadar.sock").string(); }

    // The real server, expecting vazadar-mcp's own product version unless told otherwise.
    void startHelper(const std::string& version = "0.2.12") {
        startServer([&](ServicesServer::Settings& settings) { settings.productVersion = version; });
    }
    std::unique_ptr<MCPProcess> start(const std::string& module, const std::string& registration) {
        auto program = std::make_unique<MCPProcess>(home.path(), std::vector<std::string>{"--module", module, "--registration", registration});
        EXPECT_TRUE(program->started());
        return program;
    }
    void writeRegistration(const std::string& id, const std::string& secret, bool revoked = false) {
        fs::create_directories(temp.path() / "registrations");
        testing::writeFile(temp.path() / "registrations" / (id + ".json"),
                           R"({"id":")" + id + R"(","secret":")" + secret + R"(","modules":["crosstalk"],"revoked":)" +
                               (revoked ? "true" : "false") + "}\n");
    }

    testing::TempFolder home{"vzh"};
};

TEST_F(MCPProgramTest, AnswersLocallyWhileTheServicesAreAway) {
    auto program = start("crosstalk", "reg_1");
    struct Case {
        std::string line;
        std::string answer;
    };
    const std::string longParams = R"({"p":")" + std::string(131072 - call("1", "tools/call", R"({"p":""})").size(), 'x') + R"("})";
    const std::vector<Case> cases{
        {call("1", "initialize", R"({"protocolVersion":"2025-06-18"})"),
         R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"vazadar-crosstalk","version":"0.2.12"}}})"},
        {call("2", "initialize", R"({"protocolVersion":"2024-11-05"})"), Replies::initializeResult("2", Module::crosstalk, "")},
        {R"({"jsonrpc":"2.0","id":3,"method":"initialize"})", Replies::initializeResult("3", Module::crosstalk, "")},
        {call("4", "initialize", R"({"protocolVersion":"2025-11-25"})") + "\r",
         Replies::initializeResult("4", Module::crosstalk, R"({"params":{"protocolVersion":"2025-11-25"}})")},
        {call(R"("t")", "tools/list", R"({"cursor":"c"})"), R"({"jsonrpc":"2.0","id":"t","result":{"tools":)" + toolCatalogue("crosstalk") + "}}"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", ""},
        {call(R"( "a\u0062" )", "tools/call"), unavailable(R"("a\u0062")")},
        {R"({"id":5})", unavailable("5")},
        {"", Replies::invalidJSONError()},
        {"[1]", Replies::notObjectError()},
        {R"({"id":6,"method":"x",})", Replies::invalidJSONError()},
        {call("1", "tools/call", longParams), unavailable("1")},
        {call("1", "tools/call", longParams + " "), Replies::lineLimitError()},
        {call("7", "ping"), unavailable("7")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(program->writeLine(c.line));
        if (!c.answer.empty()) {
            EXPECT_EQ(program->readLine(), c.answer) << c.line.substr(0, 200);
        }
    }
    EXPECT_NE(Replies::initializeResult("2", Module::crosstalk, "").find(R"("protocolVersion":"2026-07-28")"), std::string::npos);
    program->closeInput();
    EXPECT_EQ(program->exitStatus(), 0);
    EXPECT_EQ(program->readRest(), "");
    EXPECT_EQ(program->standardError(), "");

    auto memory = start("shared-memory", "reg_1");
    memory->writeLine(call("1", "tools/list"));
    EXPECT_EQ(memory->readLine(), R"({"jsonrpc":"2.0","id":1,"result":{"tools":)" + toolCatalogue("shared-memory") + "}}");
    memory->writeLine(call("2", "initialize"));
    EXPECT_NE(memory->readLine()->find(R"("serverInfo":{"name":"vazadar-shared-memory","version":"0.2.12"})"), std::string::npos);
}

TEST_F(MCPProgramTest, TheHelperAnswersEverythingOnceConnected) {
    startHelper();
    Registration reg = registration({"crosstalk"});
    auto program = start("crosstalk", reg.id);
    program->writeLine(call("1", "initialize", R"({"protocolVersion":"2025-06-18"})"));
    auto initialized = program->readLine();
    ASSERT_TRUE(initialized);
    EXPECT_NE(initialized->find(R"("seen")"), std::string::npos) << *initialized;
    program->writeLine(call("2", "tools/list"));
    EXPECT_EQ(program->readLine(), R"({"jsonrpc":"2.0","id":2,"result":{"method":"tools/list"}})");
    program->writeLine(R"({"jsonrpc":"2.0","method":"silent"})");
    program->writeLine("not json");
    auto refused = program->readLine();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(R"("id":null)"), std::string::npos) << *refused;
    program->writeLine(call(R"("e\u0063ho")", "echo", R"({"x":[1, 2]})"));
    auto echoed = program->readLine();
    ASSERT_TRUE(echoed);
    auto decoded = JSONValue::decode(*echoed);
    ASSERT_TRUE(decoded) << *echoed;
    EXPECT_EQ(decoded->member("id")->stringValue(), "echo");
    EXPECT_EQ(*decoded->member("result")->member("peer")->member("module")->stringValue(), "crosstalk");
    EXPECT_EQ(*decoded->member("result")->member("peer")->member("registration")->stringValue(), reg.id);
    auto methods = historyOf("dispatch");
    EXPECT_EQ(methods, (std::vector<std::string>{"initialize", "tools/list", "silent", "echo"}));

    // The largest answer the wire carries passes whole; the server answers a larger one with
    // its own error.
    program->writeLine(call("3", "sized", R"({"bytes":262143})"));
    auto sized = program->readLine();
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->size(), 262143u);
    program->writeLine(call("4", "sized", R"({"bytes":262144})"));
    auto replaced = program->readLine();
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->find(R"("id":4)"), std::string::npos) << *replaced;
    EXPECT_NE(replaced->find("-32050"), std::string::npos) << *replaced;

    program->closeInput();
    EXPECT_EQ(program->exitStatus(), 0);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(MCPProgramTest, AtMost64RequestsAreInFlight) {
    startHelper();
    Registration reg = registration({"crosstalk"});
    auto program = start("crosstalk", reg.id);
    for (int i = 1; i <= 64; ++i)
        program->writeLine(call(std::to_string(i), "park", R"({"key":"k)" + std::to_string(i) + R"(","deadlineMs":1000})"));
    ASSERT_TRUE(testing::waitFor([&] { return parker->parkedCount() == 64; }));
    program->writeLine(call("65", "echo"));
    EXPECT_EQ(program->readLine(), Replies::inFlightError("65"));
    EXPECT_EQ(historyOf("dispatch").size(), 64u);
    timers.fireUpTo(1000);
    for (int i = 1; i <= 64; ++i) ASSERT_TRUE(program->readLine()) << i;
    program->writeLine(call("66", "echo"));
    auto echoed = program->readLine();
    ASSERT_TRUE(echoed);
    EXPECT_TRUE(echoed->starts_with(R"({"jsonrpc":"2.0","id":66,"result":{"peer":)")) << *echoed;

    // End of input while a call is parked ends the program at once.
    program->writeLine(call("67", "park", R"({"key":"late","deadlineMs":1000})"));
    ASSERT_TRUE(testing::waitFor([&] { return parker->parkedCount() == 1; }));
    program->closeInput();
    EXPECT_EQ(program->exitStatus(), 0);
    EXPECT_EQ(program->readRest(), "");
}

TEST_F(MCPProgramTest, ARefusedRegistrationIsRefusedForTheLifeOfTheProcess) {
    struct Case {
        std::string serverVersion;
        // A module outside the registration.
        bool otherModule;
        std::string category;
        std::string message;
    };
    const std::vector<Case> cases{
        {"0.2.12", true, "UNAUTHORIZED", "Vazadar refused this connection's registration; reconnect it in Vazadar"},
        {"1.4.0", false, "RECONCILIATION_REQUIRED",
         "This Vazadar connection belongs to another Vazadar version; reconnect it in Vazadar"},
    };
    startHelper();
    for (const auto& c : cases) {
        server.reset();
        startHelper(c.serverVersion);
        Registration reg = registration({c.otherModule ? "spawn" : "crosstalk"});
        auto program = start("crosstalk", reg.id);
        for (const char* method : {"initialize", "tools/list", "tools/call"}) {
            program->writeLine(call("1", method));
            EXPECT_EQ(program->readLine(), Replies::refusalError("1", c.category, c.message)) << method;
        }
        program->closeInput();
        EXPECT_EQ(program->exitStatus(), 0);
        EXPECT_EQ(program->standardError(), "vazadar-mcp: registration refused (" + c.category + ")\n");
    }
    EXPECT_TRUE(historyOf("dispatch").empty());
}

TEST_F(MCPProgramTest, AnUnusableRegistrationFileLeavesTheServicesUnavailable) {
    RawServicesListener listener(mcpSocketPath(), [](RawConnection& connection, int) { connection.readToEnd(); });
    ASSERT_TRUE(listener.listening());
    for (const auto& prepare : std::vector<std::function<void()>>{
             [] {},
             [&] { writeRegistration("reg_1", "k", true); },
             [&] { writeRegistration("reg_2", "k"), fs::rename(temp.path() / "registrations" / "reg_2.json", temp.path() / "registrations" / "reg_1.json"); },
         }) {
        prepare();
        auto program = start("crosstalk", "reg_1");
        program->writeLine(call("1", "tools/list"));
        EXPECT_EQ(program->readLine(), R"({"jsonrpc":"2.0","id":1,"result":{"tools":)" + toolCatalogue("crosstalk") + "}}");
        program->closeInput();
        EXPECT_EQ(program->exitStatus(), 0);
        EXPECT_EQ(program->standardError(), "vazadar-mcp: cannot read registration secret: " + services().string() + "/registrations/reg_1.json\n");
    }
}

TEST_F(MCPProgramTest, HandshakeRepliesTheServerNeverSends) {
    struct Case {
        std::string reply;
        // Empty when the hand-shake failed and the next request connects again.
        std::string refusedAs;
    };
    const std::vector<Case> cases{
        {R"({"type":"welcome","protocol":1.0,"productVersion":"0.2.12"})", ""},
        {R"({"type":"welcome","protocol":2,"productVersion":"0.2.12"})", ""},
        {R"({"type":"welcome","protocol":"1"})", ""},
        {R"({"type":"error","code":"draining","message":"the helper is draining for an update"})", ""},
        {R"(["welcome"])", ""},
        {R"({"type":"hello"})", ""},
        {R"({"type":"welcome","protocol":1)", ""},
        {"", ""},
        {R"({"type":"error","code":"protocol_mismatch","message":"m"})", "RECONCILIATION_REQUIRED"},
        {R"({"type":"error","code":"version_mismatch"})", "RECONCILIATION_REQUIRED"},
        {R"({"type":"error","code":"auth_failed"})", "UNAUTHORIZED"},
        {R"({"type":"error"})", "UNAUTHORIZED"},
        {R"({"type":"error","code":7})", "UNAUTHORIZED"},
    };
    writeRegistration("reg_1", "k");
    for (const auto& c : cases) {
        RawServicesListener listener(mcpSocketPath(), [&](RawConnection& connection, int index) {
            if (!connection.readLine()) return;
            if (index > 0) {
                connection.write(std::string(welcome) + "\n");
                while (auto line = connection.readLine()) {
                    auto parsed = StrictJSONScanner::parseRequest(*line);
                    connection.write(R"({"jsonrpc":"2.0","id":)" + *parsed.id + R"(,"result":"again"})" "\n");
                }
                return;
            }
            if (!c.reply.empty()) connection.write(c.reply + "\n");
        });
        ASSERT_TRUE(listener.listening());
        auto program = start("spawn", "reg_1");
        program->writeLine(call("1", "tools/call"));
        if (c.refusedAs.empty()) {
            EXPECT_EQ(program->readLine(), unavailable("1")) << c.reply;
            program->writeLine(call("2", "tools/call"));
            EXPECT_EQ(program->readLine(), R"({"jsonrpc":"2.0","id":2,"result":"again"})") << c.reply;
            EXPECT_EQ(listener.accepted(), 2) << c.reply;
        } else {
            auto refused = program->readLine();
            ASSERT_TRUE(refused);
            EXPECT_NE(refused->find(R"("code":-32051)"), std::string::npos) << *refused;
            EXPECT_NE(refused->find(R"("category":")" + c.refusedAs + "\""), std::string::npos) << *refused;
            program->writeLine(call("2", "tools/list"));
            EXPECT_NE(program->readLine()->find(R"("id":2,"error":{"code":-32051)"), std::string::npos);
            EXPECT_EQ(listener.accepted(), 1) << c.reply;
        }
        program->closeInput();
        EXPECT_EQ(program->exitStatus(), 0);
        const std::string expectedError = c.refusedAs.empty()
                                              ? "vazadar-mcp: helper handshake failed: " + mcpSocketPath() + "\n"
                                              : "vazadar-mcp: registration refused (" + c.refusedAs + ")\n";
        EXPECT_EQ(program->standardError(), expectedError) << c.reply;
    }
}

TEST_F(MCPProgramTest, LinesPassUnchangedAndAnOverLongAnswerBecomesAnError) {
    writeRegistration("reg_1", "s3cr3t");
    std::mutex mutex;
    std::vector<std::string> received;
    const std::string overLong = R"({"jsonrpc":"2.0","id":2,"result":")" + std::string(262144, 'x') + "\"}";
    RawServicesListener listener(mcpSocketPath(), [&](RawConnection& connection, int) {
        while (auto line = connection.readLine()) {
            {
                std::lock_guard lock(mutex);
                received.push_back(*line);
            }
            if (line->find(R"("type":"hello")") != std::string::npos) {
                // The welcome and a second one in the same write: the second is an answer.
                connection.write(std::string(welcome) + "\n" + welcome + "\n");
            } else if (line->find(R"("method":"first")") != std::string::npos) {
                connection.write(R"({"jsonrpc":"2.0","id":"ab","result":1})" "\n");
            } else if (line->find(R"("method":"second")") != std::string::npos) {
                connection.write(overLong + "\n" + R"({"jsonrpc":"2.0","id":3,"result":"after"})" "\n");
            }
        }
    });
    ASSERT_TRUE(listener.listening());
    auto program = start("shared-memory", "reg_1");
    const std::string first = R"( {"jsonrpc":"2.0", "id":"a\u0062","method":"first","params":{"x":[1, 2]}} )";
    program->writeLine(first);
    EXPECT_EQ(program->readLine(), welcome);
    EXPECT_EQ(program->readLine(), R"({"jsonrpc":"2.0","id":"ab","result":1})");
    const std::string notification = R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{}})";
    program->writeLine(notification);
    program->writeLine("{broken");
    program->writeLine("");
    // The first request was released by its equivalent id, so this one is the only one pending.
    program->writeLine(call("2", "second"));
    EXPECT_EQ(program->readLine(), Replies::wireBudgetError("2"));
    EXPECT_EQ(program->readLine(), R"({"jsonrpc":"2.0","id":3,"result":"after"})");
    program->closeInput();
    EXPECT_EQ(program->exitStatus(), 0);
    EXPECT_EQ(program->standardError(), "vazadar-mcp: discarded an over-long helper line\n");
    std::lock_guard lock(mutex);
    EXPECT_EQ(received, (std::vector<std::string>{
                            R"({"type":"hello","registration":"reg_1","secret":"s3cr3t","protocol":1,"productVersion":"0.2.12","module":"memory"})",
                            first, notification, "{broken", "", call("2", "second")}));
}

TEST_F(MCPProgramTest, AnOverLongAnswerWithSeveralPendingEndsTheProgram) {
    writeRegistration("reg_1", "k");
    RawServicesListener listener(mcpSocketPath(), [&](RawConnection& connection, int) {
        connection.readLine();
        connection.write(std::string(welcome) + "\n");
        connection.readLine();
        connection.readLine();
        connection.write(std::string(300000, 'x'));
        connection.readToEnd();
    });
    ASSERT_TRUE(listener.listening());
    auto program = start("crosstalk", "reg_1");
    program->writeLine(call("1", "a"));
    program->writeLine(call("2", "b"));
    EXPECT_EQ(program->exitStatus(), 0);
    EXPECT_EQ(program->readRest(), "");
    EXPECT_EQ(program->standardError(), "vazadar-mcp: discarded an over-long helper line\n");
}

// The hand-shake's wait, shortened: the facade runs in the test over pipes.
TEST_F(MCPProgramTest, NoWelcomeInTimeFailsTheHandshake) {
    writeRegistration("reg_1", "k");
    RawServicesListener listener(mcpSocketPath(), [](RawConnection& connection, int) { connection.readToEnd(); });
    int input[2], output[2], error[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_EQ(::pipe(error), 0);
    Facade::Settings settings{Module::crosstalk, "reg_1", mcpSocketPath(), (services() / "registrations" / "reg_1.json").string(),
                              "0.2.12", input[0], output[1], error[1], 20};
    std::thread loop([&] {
        Facade facade(settings);
        facade.run();
        ::close(output[1]);
        ::close(error[1]);
    });
    const std::string request = call("1", "tools/call") + "\n";
    ASSERT_EQ(::write(input[1], request.data(), request.size()), static_cast<ssize_t>(request.size()));
    ::close(input[1]);
    loop.join();
    ::close(input[0]);
    auto drain = [](int fd) {
        std::string all;
        char chunk[4096];
        ssize_t got;
        while ((got = ::read(fd, chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<std::size_t>(got));
        ::close(fd);
        return all;
    };
    EXPECT_EQ(drain(output[0]), unavailable("1") + "\n");
    EXPECT_EQ(drain(error[0]), "vazadar-mcp: helper handshake failed: " + mcpSocketPath() + "\n");
}

}  // namespace
}  // namespace vazadar::mcp
