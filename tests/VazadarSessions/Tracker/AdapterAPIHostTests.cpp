// The tracker's adapter API switch on a temp folder with the real adapter source: the
// discovery file written once per location, removed only while it holds our token, the
// status on a TCP endpoint, rotation, tracking stop and start, and the adapter list observer.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Tracker/AdapterAPIHost.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;

class AdapterAPIHostTests : public ::testing::Test {
protected:
    static std::shared_ptr<ExternalAdapterSource> makeSource() {
        ExternalAdapterSource::Options options;
        options.labelPrefix = "test.vazadar";
        options.sweepInterval = 3600;
        return ExternalAdapterSource::create(options, {});
    }
    ~AdapterAPIHostTests() override { source->stop(); }

    std::optional<std::string> tokenIn(const std::filesystem::path& file) {
        if (!std::filesystem::exists(file)) return std::nullopt;
        auto json = JSONValue::decode(testing::readFile(file));
        if (!json || !json->member("token")) return std::nullopt;
        return std::string(*json->member("token")->stringValue());
    }

    TempFolder folder{"vzh"};
    std::shared_ptr<ExternalAdapterSource> source = makeSource();
    std::optional<HookEndpoint> endpoint = HookEndpoint::unixSocket("/run/user/1/vazadar/hooks.sock");
    AdapterAPIHost host{source, [this] { return endpoint; }, 4242};
};

TEST_F(AdapterAPIHostTests, EnableOnceMoveAndDisable) {
    auto first = folder / "one" / "adapter-api.json";
    ASSERT_TRUE(host.setAdapterAPIEnabled(true, first).has_value());
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::serving(first));
    auto token = tokenIn(first);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), 43u);
    EXPECT_EQ(token->find_first_of("+/="), std::string::npos);

    testing::writeFile(first, "{\"token\":\"someone else\"}");
    ASSERT_TRUE(host.setAdapterAPIEnabled(true, first).has_value());
    EXPECT_EQ(tokenIn(first), "someone else") << "the same location is not written again";

    auto second = folder / "two" / "adapter-api.json";
    ASSERT_TRUE(host.setAdapterAPIEnabled(true, second).has_value());
    EXPECT_TRUE(std::filesystem::exists(first)) << "a file that is not ours stays";
    EXPECT_EQ(tokenIn(second), token) << "the token is kept";

    ASSERT_TRUE(host.setAdapterAPIEnabled(false, second).has_value());
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::off());
}

TEST_F(AdapterAPIHostTests, TCPEndpointWaitsForASocket) {
    endpoint = HookEndpoint::tcp(4000);
    auto file = folder / "adapter-api.json";
    ASSERT_TRUE(host.setAdapterAPIEnabled(true, file).has_value());
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::waitingForSocket());
    EXPECT_FALSE(std::filesystem::exists(file));
    endpoint = HookEndpoint::unixSocket("/tmp/hooks.sock");
    host.trackingStarted();
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::serving(file));
    host.trackingStopped();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::waitingForSocket());
    ASSERT_TRUE(host.setAdapterAPIEnabled(false, file).has_value());
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::off());
}

TEST_F(AdapterAPIHostTests, RotationAndWriteFailure) {
    ASSERT_TRUE(host.rotateAdapterAPIToken().has_value()) << "off: nothing happens";
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::off());
    auto file = folder / "adapter-api.json";
    ASSERT_TRUE(host.setAdapterAPIEnabled(true, file).has_value());
    auto before = tokenIn(file);
    ASSERT_TRUE(host.rotateAdapterAPIToken().has_value());
    auto after = tokenIn(file);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);

    testing::writeFile(folder / "blocked", "a file where a folder should be");
    auto refused = host.setAdapterAPIEnabled(true, folder / "blocked" / "adapter-api.json");
    EXPECT_FALSE(refused.has_value());
    EXPECT_EQ(host.adapterAPIStatus(), AdapterAPIStatus::off());
}

TEST_F(AdapterAPIHostTests, AdapterListObserverSeesOnlyChanges) {
    int calls = 0;
    host.setOnExternalAdaptersChange([&](const std::vector<ExternalAdapterInfo>&) { ++calls; });
    std::vector<ExternalAdapterInfo> list{ExternalAdapterInfo{.isRegistered = true}};
    host.adaptersChanged(list);
    host.adaptersChanged(list);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(host.externalAdapters(), list);
    EXPECT_TRUE(host.sendTap("dev.example.bot/local/none")) << "no such session: the ordinary opening runs";
}

}  // namespace
}  // namespace vazadar
