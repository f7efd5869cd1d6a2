// Adapter sessions over the real socket: push, update and removal, absent against null,
// field refusals with their paths, limits, renewal and going offline.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/VazadarSessions/Sources/Adapter/AdapterAPITestSupport.hpp"

namespace vazadar {
namespace {

using namespace vazadar::testing;

class AdapterSessions : public AdapterAPI {
protected:
    void SetUp() override {
        AdapterAPI::SetUp();
        ASSERT_EQ(registerBot("dev.example.bot", R"({"name":"Build Bot","palette":{"baseHue":200},"urlSchemes":["zed"]})").status,
                  201);
        source->setAccess({AgentKind("dev.example.bot")}, {}, {});
    }
    Reply push(const std::string& body) { return call("PUT", "/a/v1/adapters/dev.example.bot/sessions", body); }
    Reply update(const std::string& id, const std::string& body) {
        return call("POST", "/a/v1/adapters/dev.example.bot/sessions/" + id, body);
    }
    std::optional<AdapterSessionRow> session(const std::string& id, const std::string& host = "local") {
        for (const auto& s : lastOutput().sessions)
            if (s.id == id && s.host == host) return s;
        return std::nullopt;
    }
};

TEST_F(AdapterSessions, PushReplacesTheWholeSet) {
    auto first = push(R"({"sessions":[{"id":"s1","title":"One","activity":"thinking"},)"
                      R"({"id":"s1","host":"box","title":"Remote","activity":"idle"}],"extra":1})");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.body,
              R"({"sessions":[{"uid":"dev.example.bot/local/s1","visible":true},{"uid":"dev.example.bot/box/s1","visible":true}],)"
              R"("warnings":["unknown field 'extra' ignored"]})");
    auto s1 = session("s1");
    ASSERT_TRUE(s1);
    EXPECT_TRUE(s1->visible);
    EXPECT_TRUE(s1->liveText);
    EXPECT_EQ(s1->activitySince, clock.now());
    ASSERT_EQ(lastOutput().sessions.size(), 2u);
    EXPECT_EQ(lastOutput().sessions[0].host, "box") << "ordered by adapter/host/id";

    clock.advance(5);
    ASSERT_EQ(push(R"({"sessions":[{"id":"s1","title":"One again","activity":"thinking"}]})").status, 200);
    s1 = session("s1");
    EXPECT_EQ(s1->title, "One again");
    EXPECT_EQ(s1->activitySince, clock.now().addingTimeInterval(-5)) << "same activity keeps its start";
    EXPECT_EQ(s1->lastEventAt, clock.now());
    EXPECT_FALSE(session("s1", "box")) << "omitted sessions go";

    EXPECT_EQ(push(R"({"sessions":[]})").body, R"({"sessions":[]})");
    EXPECT_TRUE(lastOutput().sessions.empty());
}

TEST_F(AdapterSessions, UpdateAbsentLeavesNullClears) {
    ASSERT_EQ(update("s1", R"({"title":"One","activity":"tool","cwd":"/src","toolKind":"shell","message":{"id":"m1","text":"hi"}})")
                  .status,
              200);
    ASSERT_EQ(update("s1", R"({"subagentCount":2})").status, 200);
    auto s1 = session("s1");
    EXPECT_EQ(s1->cwd, "/src");
    EXPECT_EQ(s1->toolKind, ToolKind::shell);
    EXPECT_EQ(s1->messageID, "m1");
    EXPECT_EQ(s1->subagentCount, 2);
    auto cleared = update("s1", R"({"cwd":null,"message":null,"toolKind":"sorcery"})");
    EXPECT_EQ(cleared.body, R"({"session":{"uid":"dev.example.bot/local/s1","visible":true},"warnings":["unknown toolKind 'sorcery' treated as none"]})");
    s1 = session("s1");
    EXPECT_EQ(s1->cwd, std::nullopt);
    EXPECT_EQ(s1->messageID, std::nullopt);
    EXPECT_EQ(s1->messageText, std::nullopt);
    EXPECT_EQ(s1->toolKind, std::nullopt);
    EXPECT_EQ(s1->title, "One");
}

TEST_F(AdapterSessions, FieldRefusals) {
    struct Case {
        std::string id;
        std::string body;
        int status;
        std::string field;
        std::string message;
    };
    const std::string push = "PUT";
    const Case cases[] = {
        {"s9", R"({"activity":"idle"})", 422, "title", "title: required for a new session"},
        {"s9", R"({"title":"T"})", 422, "activity", "activity: required for a new session"},
        {"s9", R"({"title":null,"activity":"idle"})", 422, "title", "title: cannot be null"},
        {"s9", R"({"title":"T","activity":"empty"})", 422, "activity", "activity: unknown value 'empty'"},
        {"s9", R"({"title":"T","activity":7})", 422, "activity", "activity: a string is required"},
        {"s9", R"({"title":"T","activity":"idle","project":"  "})", 422, "project", "project: a string of 1 to 128 visible characters"},
        {"s9", R"({"title":"T","activity":"idle","message":"x"})", 422, "message", "message: an object {id, text} or null"},
        {"s9", R"({"title":"T","activity":"idle","message":{"text":"x"}})", 422, "message.id", "message.id: required"},
        {"s9", R"({"title":"T","activity":"idle","openURL":"https://x.example"})", 422, "openURL",
         "openURL: its scheme must be one of the registered urlSchemes"},
        {"s9", R"({"title":"T","activity":"idle","pid":0})", 422, "pid", "pid: an integer from 1 to 2147483647"},
        {"s9", R"({"title":"T","activity":"idle","ttlSeconds":9})", 422, "ttlSeconds", "ttlSeconds: an integer from 10 to 3600"},
        {"s9", R"({"title":"T","activity":"idle","host":"a:b"})", 422, "host", "host: 1 to 64 of A-Z a-z 0-9 . _ -"},
        {"bad%id", R"({"title":"T","activity":"idle"})", 422, "sessionId", "sessionId: 1 to 128 of A-Z a-z 0-9 . _ : -"},
    };
    for (const auto& c : cases) {
        auto reply = update(c.id, c.body);
        EXPECT_EQ(reply.status, c.status) << c.body;
        auto json = reply.json();
        const auto* error = json.member("error");
        ASSERT_TRUE(error && error->member("field") && error->member("message")) << reply.body;
        EXPECT_EQ(error->member("field")->stringValue(), c.field) << c.body;
        EXPECT_EQ(error->member("message")->stringValue(), c.message) << c.body;
    }
    const std::pair<std::string, std::string> pushes[] = {
        {R"({"sessions":{}})", "sessions: an array is required"},
        {R"({"sessions":[1]})", "sessions[0]: an object is required"},
        {R"({"sessions":[{"title":"T","activity":"idle"}]})", "sessions[0].id: required"},
        {R"({"sessions":[{"id":"a","title":"T","activity":"idle"},{"id":"a","title":"U","activity":"idle"}]})",
         "sessions[1].id: listed twice"},
        {R"({"sessions":[{"id":"a","title":"T","activity":"idle","cwd":5}]})", "sessions[0].cwd: a string of 0 to 1024 characters"},
    };
    for (const auto& [body, message] : pushes) {
        auto reply = this->push(body);
        EXPECT_EQ(reply.status, 422) << body;
        auto json = reply.json();
        ASSERT_TRUE(json.member("error")) << reply.body;
        EXPECT_EQ(json.member("error")->member("message")->stringValue(), message) << body;
    }
    EXPECT_TRUE(lastOutput().sessions.empty()) << "a refused request changes nothing";
}

TEST_F(AdapterSessions, OwnLiveProcessAndURL) {
    auto reply = update("s1", R"({"title":"T","activity":"idle","openURL":"zed://open/1","pid":)" + std::to_string(::getpid()) + "}");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(session("s1")->pid, ::getpid());
    EXPECT_EQ(session("s1")->openURL->absoluteString, "zed://open/1");
    EXPECT_EQ(update("s1", R"({"pid":2147483646})").json().member("error")->member("message")->stringValue(),
              "pid: a live process of this user");
}

TEST_F(AdapterSessions, LimitsRemovalAndHeartbeat) {
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(update("s" + std::to_string(i), R"({"title":"T","activity":"idle"})").status, 200) << i;
    auto over = update("s32", R"({"title":"T","activity":"idle"})");
    EXPECT_EQ(over.status, 422);
    EXPECT_EQ(over.body, R"({"error":{"code":"limit_exceeded","message":"at most 32 sessions per adapter"}})");
    EXPECT_EQ(call("DELETE", "/a/v1/adapters/dev.example.bot/sessions/s0").status, 204);
    auto gone = call("DELETE", "/a/v1/adapters/dev.example.bot/sessions/s0");
    EXPECT_EQ(gone.body, R"({"error":{"code":"not_found","message":"no such session"}})");
    ASSERT_EQ(update("r1", R"({"title":"T","activity":"idle","host":"box"})").status, 200);
    EXPECT_EQ(call("DELETE", "/a/v1/adapters/dev.example.bot/sessions/r1?x=1&host=box").status, 204);
    EXPECT_EQ(call("POST", "/a/v1/adapters/dev.example.bot/heartbeat").status, 204);
    EXPECT_EQ(call("POST", "/a/v1/adapters/dev.example.other/heartbeat").json().member("error")->member("message")->stringValue(),
              "register with PUT /adapters/dev.example.other first");
}

TEST_F(AdapterSessions, OfflineOnceThePushOrHeartbeatIsTooOld) {
    ASSERT_EQ(update("s1", R"({"title":"T","activity":"thinking","ttlSeconds":10})").status, 200);
    Date renewed = clock.now();
    clock.advance(11);
    ASSERT_EQ(call("POST", "/a/v1/adapters/dev.example.bot/heartbeat").status, 204) << "renews";
    EXPECT_EQ(session("s1")->activity, SessionActivity::thinking);
    renewed = clock.now();
    clock.advance(10.5);
    ASSERT_EQ(call("GET", "/a/v1/info").status, 200);
    source->settleFinishedSession("nothing");  // a publication at the new time
    auto s1 = session("s1");
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->activity, SessionActivity::offline);
    EXPECT_EQ(s1->activitySince, renewed.addingTimeInterval(10));
}

TEST_F(AdapterSessions, EndedRegistrationTakesItsSessions) {
    ASSERT_EQ(update("s1", R"({"title":"T","activity":"idle"})").status, 200);
    ASSERT_EQ(call("DELETE", "/a/v1/adapters/dev.example.bot").status, 204);
    auto output = lastOutput();
    EXPECT_TRUE(output.sessions.empty());
    EXPECT_EQ(update("s1", R"({"title":"T","activity":"idle"})").status, 404);
}

}  // namespace
}  // namespace vazadar
