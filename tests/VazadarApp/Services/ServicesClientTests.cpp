// The services client and its transport against the real vazadar-services in a temporary
// home, and against a scripted peer for what the real helper never does.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesFactsBox.hpp"
#include "Vazadar/VazadarApp/Services/Client/UnixSocketServicesTransport.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/ScriptedServicesPeer.hpp"
#include "tests/support/ServicesHelperFixture.hpp"
#include "tests/support/TempHome.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Error = ServicesClientError;
using Result = ServicesClient::Result;

// Runs the main queue until the call completes.
template <class T>
T await(RunLoopMainQueue& main, const std::function<void(std::function<void(T)>)>& start) {
    std::optional<T> outcome;
    start([&](T value) { outcome.emplace(std::move(value)); });
    EXPECT_TRUE(main.runUntil([&] { return outcome.has_value(); }, testing::defaultWaitLimit));
    return std::move(*outcome);
}

class ServicesClientTest : public ::testing::Test {
protected:
    Result call(const std::shared_ptr<ServicesClient>& client, const std::string& method, JSONValue::Object params = {}) {
        return await<Result>(*main, [&](auto done) { client->call(method, params, done); });
    }
    void settle(const std::function<void(std::function<void()>)>& start) {
        bool finished = false;
        start([&] { finished = true; });
        ASSERT_TRUE(main->runUntil([&] { return finished; }, testing::defaultWaitLimit));
    }

    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
};

TEST_F(ServicesClientTest, WithoutHelperOrTransportEveryCallIsNotRunning) {
    testing::TempHome home;
    auto client = ServicesClient::makeDefault(main);
    EXPECT_EQ(call(client, "ui.features"), Result(std::unexpected(Error::notRunning())));
    EXPECT_EQ(client->lastError(), Error::notRunning());
    EXPECT_FALSE(fs::exists(*AppPaths::servicesDirectory() / "vazadar.sock"));

    auto bare = ServicesClient::make(main, nullptr);
    EXPECT_EQ(call(bare, "ping"), Result(std::unexpected(Error::notRunning())));
    EXPECT_EQ(bare->lastError(), Error::notRunning());
}

TEST_F(ServicesClientTest, TheRealHelperAnswersFeaturesAndCounters) {
    testing::ServicesHelperFixture helper;
    ASSERT_TRUE(helper.start());
    auto client = ServicesClient::makeDefault(main);

    settle([&](auto done) { client->refreshFeatures(done); });
    ASSERT_TRUE(client->features()) << (client->lastError() ? client->lastError()->message : "");
    EXPECT_EQ(client->features()->status(ServicesFeature::spawn).toggle, true);
    EXPECT_EQ(client->lastError(), std::nullopt);

    // A domain refusal carries its code; the next success clears it.
    auto refused = call(client, "features.set_enabled", {{"feature_key", JSONValue("nope")}, {"enabled", JSONValue(false)}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Error::Kind::core);
    EXPECT_EQ(refused.error().code, "INVALID_ARGUMENT");
    EXPECT_EQ(client->lastError(), refused.error());
    // An unknown method is a plain JSON-RPC error.
    EXPECT_EQ(call(client, "no.such.method").error().kind, Error::Kind::remote);

    ASSERT_TRUE(call(client, "features.set_enabled", {{"feature_key", JSONValue("spawn")}, {"enabled", JSONValue(false)}}));
    EXPECT_EQ(client->lastError(), std::nullopt);
    settle([&](auto done) { client->refreshFeatures(done); });
    EXPECT_EQ(client->features()->status(ServicesFeature::spawn).toggle, false);

    // Usage: nothing to export before a preview; the switch and the preview follow the services.
    EXPECT_EQ(await<std::optional<std::string>>(*main, [&](auto done) { client->exportUsage(done); }), std::nullopt);
    settle([&](auto done) { client->setParticipation(true, done); });
    ASSERT_TRUE(client->exportPreview());
    EXPECT_EQ(client->exportPreview()->participating, true);
    ASSERT_TRUE(call(client, "features.set_enabled", {{"feature_key", JSONValue("spawn")}, {"enabled", JSONValue(true)}}));
    // The hash of the preview on show no longer matches the counts: nothing comes back.
    EXPECT_EQ(await<std::optional<std::string>>(*main, [&](auto done) { client->exportUsage(done); }), std::nullopt);
    EXPECT_EQ(client->lastError()->code, "CONFLICT");
    settle([&](auto done) { client->previewExport(done); });
    auto exported = await<std::optional<std::string>>(*main, [&](auto done) { client->exportUsage(done); });
    ASSERT_TRUE(exported);
    EXPECT_NE(exported->find("spawn"), std::string::npos) << *exported;
    settle([&](auto done) { client->setParticipation(false, done); });
    EXPECT_EQ(client->exportPreview()->participating, false);
}

TEST_F(ServicesClientTest, AHelperRestartCostsOneCallAndTheNextConnectsAgain) {
    testing::ServicesHelperFixture helper;
    ASSERT_TRUE(helper.start());
    auto client = ServicesClient::makeDefault(main);
    ASSERT_TRUE(call(client, "ping"));
    helper.stop();
    ASSERT_TRUE(helper.start());
    auto first = call(client, "ping");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, Error::Kind::transport);
    EXPECT_TRUE(first.error().message == "the helper closed the connection" || first.error().message == "write: errno 32")
        << first.error().message;
    EXPECT_TRUE(call(client, "ping"));
}

TEST_F(ServicesClientTest, IdsCountFromOneAndEveryConnectionStartsWithTheConfiguration) {
    testing::TempHome home;
    const fs::path folder = *AppPaths::servicesDirectory();
    fs::create_directories(folder / "registrations");
    fs::permissions(folder, fs::perms::owner_all);
    testing::writeFile(folder / "registrations" / "reg_a.json", R"({"id":"reg_a","secret":"s","modules":["native"]})");
    // The configure reply is an error here: it is read and dropped all the same.
    testing::ScriptedServicesPeer peer((folder / "vazadar.sock").string(), [](auto& connection) {
        connection.welcome();
        connection.answerEach([](const std::string& line) {
            if (line.find("service.configure") != std::string::npos) return std::string(R"({"jsonrpc":"2.0","id":0,"error":{"code":-32601,"message":"x"}})");
            return std::string(R"({"jsonrpc":"2.0","id":9,"result":{"ok":true}})");
        });
    });
    ASSERT_TRUE(peer.listening());
    auto client = ServicesClient::makeDefault(main, std::make_shared<ServicesFactsBox>());
    EXPECT_EQ(call(client, "a"), Result(R"({"ok":true})"));
    // Params that cannot be written use up an id and send nothing.
    EXPECT_EQ(call(client, "b", {{"x", JSONValue(std::nan(""))}}), Result(std::unexpected(Error::malformedReply())));
    EXPECT_EQ(client->lastError(), std::nullopt);
    EXPECT_TRUE(call(client, "c"));
    const auto lines = peer.lines();
    ASSERT_EQ(lines.size(), 4u);
    auto hello = JSONValue::decode(lines[0]);
    EXPECT_EQ(hello->member("registration")->stringValue(), "reg_a");
    EXPECT_EQ(hello->member("protocol")->intValue(), 1);
    EXPECT_EQ(hello->member("module"), nullptr);
    EXPECT_EQ(lines[1], R"({"id":0,"jsonrpc":"2.0","method":"service.configure","params":{}})");
    EXPECT_EQ(lines[2], R"({"id":1,"jsonrpc":"2.0","method":"a","params":{}})");
    EXPECT_EQ(lines[3], R"({"id":3,"jsonrpc":"2.0","method":"c","params":{}})");
}

class ServicesTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = *AppPaths::servicesDirectory();
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
    }
    std::unique_ptr<UnixSocketServicesTransport> transport(int timeoutMs = 3000, std::string path = {}) {
        return std::make_unique<UnixSocketServicesTransport>(
            path.empty() ? socket() : path, "0.2.12", timeoutMs, [] { return ServicesRegistration{"reg_a", "s"}; });
    }
    std::string socket() const { return (folder / "vazadar.sock").string(); }

    testing::TempHome home;
    fs::path folder;
};

TEST_F(ServicesTransportTest, HelloAnswersBecomeRefusalsOrMalformedReplies) {
    struct Case {
        std::string answer;
        ServicesClientError error;
    };
    const std::vector<Case> cases = {
        {R"({"type":"error","code":"version_mismatch","message":"handshake refused"})", Error::refused("version_mismatch")},
        {R"({"type":"error","message":"no code"})", Error::refused("unknown")},
        {R"({"type":"hello"})", Error::malformedReply()},
        {R"(["welcome"])", Error::malformedReply()},
    };
    for (const auto& c : cases) {
        testing::ScriptedServicesPeer peer(socket(), [&](auto& connection) {
            connection.readLine();
            connection.writeLine(c.answer);
        });
        ASSERT_TRUE(peer.listening());
        EXPECT_EQ(transport()->roundTrip("{}"), std::unexpected(c.error)) << c.answer;
    }
}

TEST_F(ServicesTransportTest, LinesSplitJoinedOrLateAndTheDrainingLine) {
    std::atomic<int> connections = 0;
    testing::ScriptedServicesPeer peer(socket(), [&](auto& connection) {
        const int number = ++connections;
        connection.welcome();
        if (number == 1) {
            connection.readLine();
            // Two replies in one write, then one in pieces.
            connection.write("{\"id\":1,\"result\":1}\n{\"id\":2,\"result\":2}\n");
            connection.readLine();
            connection.readLine();
            connection.write("{\"id\":3,");
            connection.write("\"result\":3}\n");
            connection.readLine();
            connection.writeLine(R"({"type":"error","code":"draining","message":"m"})");
            connection.readLine();
        } else if (number == 2) {
            connection.readLine();  // never answered
            connection.readLine();
        } else {
            connection.answerEach([](const std::string&) { return std::string(R"({"id":5,"result":5})"); });
        }
    });
    ASSERT_TRUE(peer.listening());
    auto link = transport(200);
    EXPECT_EQ(link->roundTrip("r1"), R"({"id":1,"result":1})");
    EXPECT_EQ(link->roundTrip("r2"), R"({"id":2,"result":2})");
    EXPECT_EQ(link->roundTrip("r3"), R"({"id":3,"result":3})");
    EXPECT_EQ(link->roundTrip("r4"), std::unexpected(Error::refused("draining")));
    EXPECT_EQ(link->roundTrip("r5"), std::unexpected(Error::transport("timed out waiting for the helper")));
    EXPECT_EQ(link->roundTrip("r6"), R"({"id":5,"result":5})");
    EXPECT_EQ(connections.load(), 3);
}

TEST_F(ServicesTransportTest, AnEndlessLineIsRefusedAndPathsAreBounded) {
    testing::ScriptedServicesPeer peer(socket(), [&](auto& connection) {
        connection.welcome();
        connection.readLine();
        connection.write(std::string(UnixSocketServicesTransport::unfinishedLineLimit + 20000, 'x'));
        connection.readLine();
    });
    ASSERT_TRUE(peer.listening());
    EXPECT_EQ(transport()->roundTrip("r"), std::unexpected(Error::malformedReply()));

    const fs::path deep = folder / std::string(200, 'd');
    const std::string long104 = (deep / "s").string().substr(0, 104);
    EXPECT_EQ(transport(3000, long104)->roundTrip("r"), std::unexpected(Error::notRunning()));
    auto noRegistration = std::make_unique<UnixSocketServicesTransport>(socket(), "0.2.12", 3000,
                                                                        [] { return std::optional<ServicesRegistration>(); });
    EXPECT_EQ(noRegistration->roundTrip("r"), std::unexpected(Error::notRunning()));
}

TEST_F(ServicesClientTest, ObservingRefreshesWhileAnybodyObserves) {
    testing::TempHome home;
    auto client = ServicesClient::make(main, nullptr);
    int changes = 0;
    client->addObserver([&] { ++changes; });
    client->startObserving();
    client->startObserving();
    EXPECT_EQ(client->observers(), 2);
    // The first refresh runs at once and fails without a transport.
    ASSERT_TRUE(main->runUntil([&] { return client->lastError().has_value(); }, testing::defaultWaitLimit));
    EXPECT_EQ(changes, 1);
    client->stopObserving();
    EXPECT_EQ(client->observers(), 1);
    client->stopObserving();
    client->stopObserving();
    EXPECT_EQ(client->observers(), 0);
}

}  // namespace
}  // namespace vazadar
