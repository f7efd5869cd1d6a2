// The adapter API end to end through the tracker: the discovery file names the hook socket
// and the token; an adapter registers, is allowed by policy, pushes a session with a question,
// the tracker publishes it, the answer routed by the tracker comes back by long poll, is
// acknowledged, and turning the API off removes the file and the adapter's sessions.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterSource.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"
#include "tests/support/HookSocketClient.hpp"

namespace vazadar::testing {
namespace {

class AdapterAPITracker : public TrackerTest {
protected:
    void SetUp() override {
        auto env = environment();
        env.makeAdapterSource = [this]() -> std::shared_ptr<TrackerSource> {
            ExternalAdapterSource::Options options;
            options.labelPrefix = "test.vazadar";
            options.now = clock.reader();
            options.sweepInterval = 3600;
            return ExternalAdapterSource::create(options, {});
        };
        make(std::move(env));
        auto config = configuration();
        socketPath = home.string() + "/hooks.sock";
        config.hookSocketPath = socketPath;
        ASSERT_TRUE(tracker->start(config));
    }

    JSONValue request(const std::string& method, const std::string& path, const std::string& body,
                      const std::string& extra = "", int* status = nullptr) {
        auto client = HookSocketClient::unixSocket(socketPath);
        client.write(method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" +
                     "Authorization: Bearer " + token + "\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
        auto response = client.readToEnd();
        if (!response) return {};
        if (status) *status = statusOf(*response);
        return JSONValue::decode(bodyOf(*response)).value_or(JSONValue());
    }

    std::string socketPath;
    std::string token;
};

TEST_F(AdapterAPITracker, QuestionRoundTrip) {
    auto file = home.path() / "data" / "adapter-api.json";
    ASSERT_TRUE(tracker->setAdapterAPIEnabled(true, file).has_value());
    EXPECT_EQ(tracker->adapterAPIStatus(), AdapterAPIStatus::serving(file));
    auto discovery = JSONValue::decode(readFile(file));
    ASSERT_TRUE(discovery.has_value());
    token = std::string(*discovery->member("token")->stringValue());

    std::promise<std::vector<ExternalAdapterInfo>> listed;
    bool once = false;
    tracker->setOnExternalAdaptersChange([&](const std::vector<ExternalAdapterInfo>& adapters) {
        if (!once) listed.set_value(adapters);
        once = true;
    });
    int status = 0;
    auto registered = request("PUT", "/a/v1/adapters/dev.example.bot",
                              R"({"name":"Build Bot","palette":{"baseHue":200},"capabilities":["questions"]})", "", &status);
    ASSERT_EQ(status, 201);
    auto owner = "X-Vazadar-Adapter-Token: " + std::string(*registered.member("adapterToken")->stringValue()) + "\r\n";
    auto adapters = listed.get_future().get();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].access, ExternalAdapterAccess::awaitingUser);

    tracker->setExternalAdapterPolicy({AgentKind("dev.example.bot")}, {}, {{AgentKind("dev.example.bot"), adapters[0].allowFingerprint()}});
    tracker->setApprovalAgents({AgentKind::claudeCode, AgentKind("dev.example.bot")});
    request("POST", "/a/v1/adapters/dev.example.bot/sessions/s1",
            R"({"title":"Deploy","activity":"waitingQuestion","question":{"id":"q1","questions":[)"
            R"({"text":"Which target?","options":[{"label":"staging"},{"label":"prod"}]}]}})",
            owner, &status);
    ASSERT_EQ(status, 200);
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        const auto* s = findSession(list, "s1");
        return s && s->pendingQuestion && s->pendingQuestion->requestID;
    }));
    auto shown = *findSession(recorder.last(), "s1");
    EXPECT_EQ(shown.agent, AgentKind("dev.example.bot"));
    EXPECT_EQ(shown.title, "Deploy");

    auto parked = std::async(std::launch::async, [&] {
        return request("POST", "/a/v1/adapters/dev.example.bot/events", R"({"after":0,"waitSeconds":2})", owner);
    });
    EXPECT_EQ(tracker->answerHeldQuestion(*shown.pendingQuestion->requestID, *shown.pendingQuestion->digest, {{1}}),
              QuestionAnswerOutcome::delivered);
    auto events = parked.get();
    ASSERT_EQ(events.member("events")->arrayValue()->size(), 1u) << *events.sortedJSONData();
    const auto& event = (*events.member("events")->arrayValue())[0];
    EXPECT_EQ(event.member("type")->stringValue(), "question");
    EXPECT_EQ(event.member("requestId")->stringValue(), "q1");
    EXPECT_EQ(*event.member("picks")->sortedJSONData(), "[[1]]");
    auto acked = request("POST", "/a/v1/adapters/dev.example.bot/events", R"({"after":1,"ack":1})", owner);
    EXPECT_EQ(acked.member("acknowledged")->numberValue(), 1);

    ASSERT_TRUE(tracker->setAdapterAPIEnabled(false, file).has_value());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(tracker->adapterAPIStatus(), AdapterAPIStatus::off());
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "s1") == nullptr; }))
        << "turning the API off clears the adapter's sessions";
}

}  // namespace
}  // namespace vazadar::testing
