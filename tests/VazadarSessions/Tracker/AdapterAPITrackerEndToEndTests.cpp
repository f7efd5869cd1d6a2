// The adapter API end to end through the tracker: the discovery file names the hook socket
// and the token; an adapter registers, is allowed by policy, pushes a session with a question,
// the tracker publishes it, the answer routed by the tracker comes back by long poll, is
// acknowledged, and turning the API off removes the file and the adapter's sessions. The same
// round trip with curl as the client ends with the unrenewed session going offline, then away;
// a Boost.Beast client has read marks settle the finished session of the host they name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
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
            options.sweepInterval = sweepInterval;
            // A parked poll ends by an event only, never because a slow machine let its seconds pass.
            options.schedulePollEnd = [](double, std::function<void()>) {};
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

    double sweepInterval = 3600;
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

    // The reply travels as text: the future holds no JSON value.
    auto parked = std::async(std::launch::async, [&] {
        return request("POST", "/a/v1/adapters/dev.example.bot/events", R"({"after":0,"waitSeconds":2})", owner)
            .sortedJSONData()
            .value_or("");
    });
    EXPECT_EQ(tracker->answerHeldQuestion(*shown.pendingQuestion->requestID, *shown.pendingQuestion->digest, {{1}}),
              QuestionAnswerOutcome::delivered);
    auto events = JSONValue::decode(parked.get()).value_or(JSONValue());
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

// A Boost.Beast client on the socket the discovery file names.
struct BeastAdapter {
    std::string socketPath;
    std::string token;

    // The status and the body; status 0 when the exchange failed.
    std::pair<int, std::string> operator()(boost::beast::http::verb method, const std::string& target,
                                           const std::string& body) const {
        namespace http = boost::beast::http;
        boost::asio::io_context io;
        boost::asio::local::stream_protocol::socket socket(io);
        boost::beast::error_code error;
        socket.connect(boost::asio::local::stream_protocol::endpoint(socketPath), error);
        if (error) return {0, error.message()};
        http::request<http::string_body> request{method, target, 11};
        request.set(http::field::host, "localhost");
        request.set(http::field::content_type, "application/json");
        request.set(http::field::authorization, "Bearer " + token);
        request.body() = body;
        request.prepare_payload();
        http::write(socket, request, error);
        if (error) return {0, error.message()};
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(socket, buffer, response, error);
        if (error) return {0, error.message()};
        return {static_cast<int>(response.result_int()), response.body()};
    }
};

// Sessions of one id on this computer and on a remote host: a read mark names the host, so it
// settles only that host's finished session; a request for the id alone settles both. The
// adapter here is a Boost.Beast client.
TEST_F(AdapterAPITracker, ReadMarksSettleTheSessionOfTheirHost) {
    auto file = home.path() / "data" / "adapter-api.json";
    ASSERT_TRUE(tracker->setAdapterAPIEnabled(true, file).has_value());
    auto discovery = JSONValue::decode(readFile(file));
    ASSERT_TRUE(discovery.has_value());
    BeastAdapter beast{std::string(*discovery->member("socketPath")->stringValue()),
                       std::string(*discovery->member("token")->stringValue())};
    std::promise<std::vector<ExternalAdapterInfo>> listed;
    bool once = false;
    tracker->setOnExternalAdaptersChange([&](const std::vector<ExternalAdapterInfo>& adapters) {
        if (!once) listed.set_value(adapters);
        once = true;
    });
    using boost::beast::http::verb;
    auto registered = beast(verb::put, "/a/v1/adapters/dev.example.bot", R"({"name":"Build Bot","palette":{"baseHue":200}})");
    ASSERT_EQ(registered.first, 201) << registered.second;
    auto adapters = listed.get_future().get();
    const AgentKind kind("dev.example.bot");
    tracker->setExternalAdapterPolicy({kind}, {}, {{kind, adapters[0].allowFingerprint()}});
    auto pushed = beast(verb::put, "/a/v1/adapters/dev.example.bot/sessions",
                        R"({"sessions":[{"id":"d1","title":"Here","activity":"done"},)"
                        R"({"id":"d1","host":"box","title":"There","activity":"done"}]})");
    ASSERT_EQ(pushed.first, 200) << pushed.second;
    auto activityOf = [](const std::vector<SessionSnapshot>& list, const std::string& host) -> std::optional<SessionActivity> {
        for (const auto& s : list)
            if (s.id == "d1" && s.host == host) return s.activity;
        return std::nullopt;
    };
    ASSERT_TRUE(recorder.waitFor([&](const auto& list) {
        return activityOf(list, "local") == SessionActivity::done && activityOf(list, "box") == SessionActivity::done;
    }));

    tracker->markRead("dev.example.bot/box/d1");
    ASSERT_TRUE(recorder.waitFor([&](const auto& list) { return activityOf(list, "box") == SessionActivity::idle; }));
    EXPECT_EQ(activityOf(recorder.last(), "local"), SessionActivity::done);

    tracker->dispatchSourceRequest("d1");
    ASSERT_TRUE(recorder.waitFor([&](const auto& list) { return activityOf(list, "local") == SessionActivity::idle; }));
}

// An adapter written as an outside tool would: curl on the socket the discovery file names,
// with the token read from that file after checking that the socket is ours.
class CurlAdapter {
public:
    struct Answer {
        int status = 0;
        std::string body;
        JSONValue json() const { return JSONValue::decode(body).value_or(JSONValue()); }
    };

    static std::optional<std::filesystem::path> find() {
        const char* path = std::getenv("PATH");
        std::string_view rest = path ? path : "/usr/bin:/bin";
        while (!rest.empty()) {
            auto colon = rest.find(':');
            std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "curl";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        return std::nullopt;
    }

    Answer operator()(const std::string& method, const std::string& path, const std::string& body = "") const {
        ProcessRunRequest run;
        run.executable = executable;
        run.arguments = {"-sS", "--max-time", std::to_string(static_cast<int>(defaultWaitLimit)), "--unix-socket", socketPath, "-X", method,
                         "-H", "Content-Type: application/json", "-H", "Authorization: Bearer " + token,
                         "-H", "Expect:", "-w", "\n%{http_code}"};
        if (!adapterToken.empty())
            run.arguments.insert(run.arguments.end(), {"-H", "X-Vazadar-Adapter-Token: " + adapterToken});
        if (!body.empty()) {
            run.arguments.insert(run.arguments.end(), {"--data-binary", "@-"});
            run.input = body;
        }
        run.arguments.push_back("http://localhost" + basePath + path);
        run.timeout = neverTimesOut;
        auto output = ProcessRunner::runBlocking(run);
        if (!output || output->status != 0) {
            ADD_FAILURE() << "curl " << method << " " << path << ": "
                          << (output ? output->combinedText() : output.error().description());
            return {};
        }
        auto newline = output->stdout.rfind('\n');
        if (newline == std::string::npos) return {};
        return Answer{std::atoi(output->stdout.c_str() + newline + 1), output->stdout.substr(0, newline)};
    }

    std::filesystem::path executable;
    std::string socketPath;
    std::string basePath;
    std::string token;
    std::string adapterToken;
};

class AdapterAPICurl : public AdapterAPITracker {
protected:
    void SetUp() override {
        sweepInterval = 0.005;
        AdapterAPITracker::SetUp();
    }
};

TEST_F(AdapterAPICurl, DecisionRoundTripThenTheSessionExpires) {
    auto executable = CurlAdapter::find();
    if (!executable) GTEST_SKIP() << "curl is not installed";
    auto file = home.path() / "data" / "adapter-api.json";
    ASSERT_TRUE(tracker->setAdapterAPIEnabled(true, file).has_value());
    auto discovery = JSONValue::decode(readFile(file));
    ASSERT_TRUE(discovery.has_value());
    for (const char* key : {"socketPath", "basePath", "token"})
        ASSERT_TRUE(discovery->member(key) && discovery->member(key)->stringValue()) << key << " in " << readFile(file);
    CurlAdapter curl{*executable, std::string(*discovery->member("socketPath")->stringValue()),
                     std::string(*discovery->member("basePath")->stringValue()),
                     std::string(*discovery->member("token")->stringValue()), ""};
    struct stat socketInfo {};
    ASSERT_EQ(::lstat(curl.socketPath.c_str(), &socketInfo), 0);
    ASSERT_TRUE(S_ISSOCK(socketInfo.st_mode));
    ASSERT_EQ(socketInfo.st_uid, ::geteuid()) << "the token goes only to a socket of our own user";

    auto info = curl("GET", "/info");
    ASSERT_EQ(info.status, 200) << info.body;
    ASSERT_TRUE(info.json().member("server")) << info.body;
    EXPECT_EQ(info.json().member("server")->stringValue(), "vazadar");

    std::promise<std::vector<ExternalAdapterInfo>> listed;
    bool once = false;
    tracker->setOnExternalAdaptersChange([&](const std::vector<ExternalAdapterInfo>& adapters) {
        if (!once) listed.set_value(adapters);
        once = true;
    });
    auto registered = curl("PUT", "/adapters/dev.example.curl",
                           R"({"name":"Curl Bot","palette":{"baseHue":120},"capabilities":["approvals"]})");
    ASSERT_EQ(registered.status, 201) << registered.body;
    ASSERT_TRUE(registered.json().member("adapterToken")) << registered.body;
    curl.adapterToken = std::string(*registered.json().member("adapterToken")->stringValue());
    auto adapters = listed.get_future().get();
    ASSERT_EQ(adapters.size(), 1u);
    const AgentKind kind("dev.example.curl");
    tracker->setExternalAdapterPolicy({kind}, {}, {{kind, adapters[0].allowFingerprint()}});
    tracker->setApprovalAgents({AgentKind::claudeCode, kind});

    auto pushed = curl("PUT", "/adapters/dev.example.curl/sessions",
                       R"({"sessions":[{"id":"c1","title":"Release","activity":"waitingPermission","ttlSeconds":30,)"
                       R"("approval":{"id":"a1","toolName":"Bash","commandSummary":"make release"}}]})");
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        const auto* s = findSession(list, "c1");
        return s && s->pendingApproval && !s->pendingApproval->requestID.empty();
    }));
    auto requestID = findSession(recorder.last(), "c1")->pendingApproval->requestID;

    const std::string events = "/adapters/dev.example.curl/events";
    auto parked = std::async(std::launch::async, [&] { return curl("POST", events, R"({"after":0,"waitSeconds":2})"); });
    // Barrier: the poll is parked once a second one is refused as pending.
    CurlAdapter::Answer second;
    for (int i = 0; i < 500 && second.status != 409; ++i) second = curl("POST", events, R"({"after":0})");
    ASSERT_EQ(second.status, 409) << second.body;
    EXPECT_EQ(tracker->decideHeldApproval(requestID, true), ApprovalDecisionOutcome::delivered);
    auto woken = parked.get();
    ASSERT_EQ(woken.status, 200);
    auto eventsJSON = woken.json();
    auto list = eventsJSON.member("events") ? eventsJSON.member("events")->arrayValue() : nullptr;
    ASSERT_TRUE(list && list->size() == 1u) << woken.body;
    const auto& event = list->front();
    EXPECT_EQ(event.member("type")->stringValue(), "approval");
    EXPECT_EQ(event.member("decision")->stringValue(), "allow");
    EXPECT_EQ(event.member("requestId")->stringValue(), "a1");
    EXPECT_EQ(event.member("sessionId")->stringValue(), "c1");
    EXPECT_EQ(event.member("sequence")->numberValue(), 1);
    auto acked = curl("POST", events, R"({"after":1,"ack":1})");
    EXPECT_EQ(acked.body, R"({"acknowledged":1,"events":[],"lastSequence":1})");

    // Nothing renews the session: the sweep shows it offline, then the quiet registration ends.
    clock.advance(31);
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        const auto* s = findSession(list, "c1");
        return s && s->activity == SessionActivity::offline;
    }));
    clock.advance(30);
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "c1") == nullptr; }));
}

}  // namespace
}  // namespace vazadar::testing
