#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "VazadarServiceHost/Dispatch/AbortConfirmation.hpp"
#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"
#include "tests/VazadarServiceHost/ServicesFixture.hpp"

namespace vazadar {
namespace {

const AuthenticatedPeer nativePeer{"reg_app", {"native"}, "c1", std::nullopt};
const AuthenticatedPeer mcpPeer{"reg_mcp", {"spawn"}, "c2", "spawn"};

std::string replyText(const DispatchOutcome& outcome) {
    const auto* reply = outcome.as<DispatchOutcome::Reply>();
    return reply ? reply->text : "(not a reply)";
}

class CoreDispatcherTest : public testing::ServicesFixture {
protected:
    void SetUp() override { startCore(); }
    DispatchOutcome send(const std::string& line, const AuthenticatedPeer& peer = nativePeer) {
        return dispatcher->dispatch(line, peer);
    }
    static std::string raw(const std::string& id, const std::string& valueJSON) {
        return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"raw","params":{"value":)" + valueJSON + "}}";
    }
};

TEST_F(CoreDispatcherTest, PeerDescriptionsAndStartingConfiguration) {
    EXPECT_EQ(*nativePeer.jsonObject().sortedJSONData(), R"({"connection":"c1","kind":"native"})");
    EXPECT_EQ(*mcpPeer.jsonObject().sortedJSONData(), R"({"connection":"c2","kind":"mcp","module":"spawn","registration":"reg_mcp"})");
    // An application registration that also lists another module is an MCP peer.
    const AuthenticatedPeer mixed{"reg_x", {"native", "spawn"}, "c3", std::nullopt};
    EXPECT_FALSE(mixed.isNative());
    EXPECT_EQ(*mixed.jsonObject().sortedJSONData(), R"({"connection":"c3","kind":"mcp","module":null,"registration":"reg_x"})");
    const AuthenticatedPeer named{"reg_x", {"native"}, "c4", "native"};
    EXPECT_FALSE(named.isNative());

    EXPECT_EQ(*JSONValue(dispatcher->config()).sortedJSONData(),
              R"({"allowUncertifiedSpawn":false,"homeDir":"/home/test","ownerDeveloperMode":false,"productVersion":"1.4.0"})");
    EXPECT_FALSE(dispatcher->onIndexWork());
    EXPECT_FALSE(dispatcher->runRoot());
}

TEST_F(CoreDispatcherTest, RepliesPassAsTheCoreWroteThem) {
    const std::string notObject = R"({"error":{"code":-32050,"message":"request is not a JSON object"},"id":null,"jsonrpc":"2.0"})";
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"array", "[1]", notObject},
        {"number", "5", notObject},
        {"not JSON", "{", notObject},
        {"notification answered null", R"({"jsonrpc":"2.0","method":"silent"})", ""},
        {"bare number", raw("1", "5"), "5"},
        {"bare text keeps its slash", raw("1", R"("a/b")"), R"("a/b")"},
        {"object unchanged", R"({"jsonrpc":"2.0","id":1,"method":"keep/this","params":{}})",
         R"({"jsonrpc":"2.0","id":1,"result":{"method":"keep/this"}})"},
        {"script exception, number id", R"({"jsonrpc":"2.0","id":7,"method":"throw"})",
         R"({"error":{"code":-32050,"message":"javascript exception: Error: boom"},"id":7,"jsonrpc":"2.0"})"},
        {"script exception, text id", R"({"jsonrpc":"2.0","id":"a/7","method":"throw"})",
         R"({"error":{"code":-32050,"message":"javascript exception: Error: boom"},"id":"a\/7","jsonrpc":"2.0"})"},
        {"script exception, no id", R"({"jsonrpc":"2.0","method":"throw"})",
         R"({"error":{"code":-32050,"message":"javascript exception: Error: boom"},"id":null,"jsonrpc":"2.0"})"},
        {"park without a deadline", R"({"jsonrpc":"2.0","id":1,"method":"park","params":{"key":"k"}})",
         R"({"jsonrpc":"2.0","id":1,"result":null,"park":{"key":"k"}})"},
        {"park key not text", raw("1", R"({"park":{"deadlineMs":10,"key":5}})"), R"({"park":{"deadlineMs":10,"key":5}})"},
        {"park not an object", raw("1", R"({"park":"k"})"), R"({"park":"k"})"},
        {"empty wake is taken out", raw("1", R"({"id":1,"wake":[],"x":"y/z"})"), R"({"id":1,"x":"y/z"})"},
        {"wake of another form", raw("1", R"({"wake":"obj","x":1})"), R"({"x":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(replyText(send(c.line)), c.expected) << c.name;
}

TEST_F(CoreDispatcherTest, OlderMCPProtocolVersionsAreMappedForMCPPeersOnly) {
    auto initialize = [](const std::string& version) {
        return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" + version + R"("}})";
    };
    auto answer = [](const std::string& version, const std::string& seen) {
        return R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":")" + version + R"(","seen":")" + seen + R"("}})";
    };
    for (const char* old : {"2025-11-25", "2025-06-18"}) {
        auto mapped = replyText(send(initialize(old), mcpPeer));
        EXPECT_EQ(JSONValue::decode(mapped), JSONValue::decode(answer(old, "2026-07-28"))) << old;
        EXPECT_EQ(replyText(send(initialize(old), nativePeer)), answer(old, old)) << old;
    }
    EXPECT_EQ(replyText(send(initialize("2024-11-05"), mcpPeer)), answer("2024-11-05", "2024-11-05"));
    EXPECT_EQ(replyText(send(initialize("2026-07-28"), mcpPeer)), answer("2026-07-28", "2026-07-28"));
    // Params that are not an object go on unchanged.
    EXPECT_EQ(replyText(send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":[1]})", mcpPeer)),
              R"({"jsonrpc":"2.0","id":1,"result":{}})");
}

TEST_F(CoreDispatcherTest, ParkedKeysAreWokenByObjectInKeyOrder) {
    auto park = [&](const std::string& key, const AuthenticatedPeer& peer, const std::string& alsoWake = "") {
        return send(R"({"jsonrpc":"2.0","id":1,"method":"park","params":{"key":")" + key + R"(","deadlineMs":1500.9)" +
                        (alsoWake.empty() ? "" : R"(,"alsoWake":[")" + alsoWake + R"("])") + "}}",
                    peer);
    };
    EXPECT_EQ(park("room#b", nativePeer), DispatchOutcome::park("room#b", 1500));
    EXPECT_EQ(park("room#a", mcpPeer), DispatchOutcome::park("room#a", 1500));
    // A reply that parks is not acted on for its "wake".
    EXPECT_EQ(park("x#y#z", nativePeer, "room"), DispatchOutcome::park("x#y#z", 1500));
    EXPECT_EQ(park("plain", nativePeer), DispatchOutcome::park("plain", 1500));
    EXPECT_EQ(send(raw("1", R"({"park":{"key":"neg","deadlineMs":-1e300}})")), DispatchOutcome::park("neg", INT64_MIN));

    auto wakeup = [&](const std::string& objects) {
        return send(R"({"jsonrpc":"2.0","id":9,"method":"wakeup","params":{"objects":)" + objects + "}}");
    };
    const std::string woke = R"({"id":9,"jsonrpc":"2.0","result":"woke"})";
    EXPECT_EQ(wakeup(R"(["room","none"])"), DispatchOutcome::replyWaking(woke, {"room#a", "room#b"}));
    // Each object's keys are handed out once; the two-"#" key belongs to "x#y", not "x".
    EXPECT_EQ(wakeup(R"(["room","x"])"), DispatchOutcome::reply(woke));
    EXPECT_EQ(wakeup(R"(["x#y","plain"])"), DispatchOutcome::replyWaking(woke, {"plain", "x#y#z"}));
    EXPECT_EQ(CoreDispatcher::objectName("a#b#c"), "a#b");
    EXPECT_EQ(CoreDispatcher::objectName("abc"), "abc");
    EXPECT_EQ(CoreDispatcher::objectName("#k"), "");
}

TEST_F(CoreDispatcherTest, AWakeAfterItsConnectionClosedSkipsTheCoreOnce) {
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":4,"method":"park","params":{"key":"feed#1","deadlineMs":100}})", mcpPeer),
              DispatchOutcome::park("feed#1", 100));
    dispatcher->connectionClosed(mcpPeer);
    EXPECT_EQ(historyOf("closeConnection"), std::vector<std::string>{"c2"});
    // The closed connection's key no longer waits on its object.
    EXPECT_EQ(replyText(send(R"({"jsonrpc":"2.0","id":9,"method":"wakeup","params":{"objects":["feed"]}})")),
              R"({"id":9,"jsonrpc":"2.0","result":"woke"})");
    EXPECT_EQ(dispatcher->wake("feed#1"), "");
    EXPECT_TRUE(historyOf("wake").empty());
    // A later call parked under the same key reaches the core again.
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":5,"method":"park","params":{"key":"feed#1","deadlineMs":100}})", nativePeer),
              DispatchOutcome::park("feed#1", 100));
    EXPECT_EQ(dispatcher->wake("feed#1"), R"({"jsonrpc":"2.0","id":5,"result":{"woken":"feed#1"}})");
    EXPECT_EQ(dispatcher->wake("unknown"), "");
    EXPECT_EQ(historyOf("wake"), (std::vector<std::string>{"feed#1", "unknown"}));
}

class CoreDispatcherFailureTest : public testing::ServicesFixture {};

TEST_F(CoreDispatcherFailureTest, CoreFailuresBecomeErrorLinesAndLogLines) {
    startCore(R"JS(globalThis.VazadarCore = { dispatch() { return 1; } };)JS");
    EXPECT_EQ(dispatcher->wake("k"), R"({"error":{"code":-32050,"message":"VazadarCore has no function 'wake'"},"id":null,"jsonrpc":"2.0"})");
    dispatcher->connectionClosed(nativePeer);
    EXPECT_EQ(logged(), std::vector<std::string>{"closeConnection failed: VazadarCore has no function 'closeConnection'"});
}

TEST_F(CoreDispatcherTest, FollowUpsSeeTheRequestAndMayChangeTheReply) {
    std::vector<std::string> seen;
    dispatcher->addFollowUp([&](const CoreDispatcher::FollowUpContext& context, JSONValue::Object&) {
        seen.push_back(context.peer.connection + " " + std::string(context.request.member("method")->stringValue().value_or("")));
        return false;
    });
    dispatcher->addFollowUp([&](const CoreDispatcher::FollowUpContext& context, JSONValue::Object& reply) {
        if (context.request.member("method")->stringValue() != "rewrite") return false;
        reply["added"] = JSONValue("p/q");
        return true;
    });
    // Unchanged: the core's text as it came, member order and all.
    EXPECT_EQ(replyText(send(R"({"jsonrpc":"2.0","id":1,"method":"keep"})")), R"({"jsonrpc":"2.0","id":1,"result":{"method":"keep"}})");
    EXPECT_EQ(replyText(send(R"({"jsonrpc":"2.0","id":3,"method":"rewrite"})", mcpPeer)),
              R"({"added":"p/q","id":3,"jsonrpc":"2.0","result":{"method":"rewrite"}})");
    // Replies that are no objects and parked calls skip them.
    send(raw("1", "5"));
    send(R"({"jsonrpc":"2.0","id":1,"method":"park","params":{"key":"k","deadlineMs":1}})");
    EXPECT_EQ(seen, (std::vector<std::string>{"c1 keep", "c2 rewrite"}));
}

TEST(DispatcherJSON, TextsTheDispatcherWrites) {
    JSONValue::Array arguments{JSONValue(JSONValue::Object{{"path", JSONValue("/a/b")}}), JSONValue(1)};
    EXPECT_EQ(*jsonArrayText(arguments), R"([{"path":"\/a\/b"},1])");
    EXPECT_EQ(*jsonObjectText({{"path", JSONValue("/a/b")}}), R"({"path":"/a/b"})");
    EXPECT_FALSE(jsonObject("[1]"));
    EXPECT_FALSE(jsonObject("\"x\""));
    EXPECT_FALSE(jsonObject("{"));
    EXPECT_TRUE(jsonObject("{}"));
    const JSONValue seven(7);
    EXPECT_EQ(jsonRPCErrorLine(&seven, "m"), R"({"error":{"code":-32050,"message":"m"},"id":7,"jsonrpc":"2.0"})");
    EXPECT_EQ(jsonRPCErrorLine(nullptr, "a/b"), R"({"error":{"code":-32050,"message":"a\/b"},"id":null,"jsonrpc":"2.0"})");
    const JSONValue infinite(std::numeric_limits<double>::infinity());
    EXPECT_EQ(jsonRPCErrorLine(&infinite, "m"), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32050,"message":"unencodable error"}})");
}

TEST(DispatcherJSON, AbortConfirmation) {
    auto result = [](const std::string& isError, const std::string& content) {
        return *JSONValue::decode(R"({"isError":)" + isError + R"(,"content":)" + content + "}");
    };
    auto text = [](const std::string& object) { return R"([{"type":"text","text":)" + *JSONValue(object).sortedJSONData() + "}]"; };
    struct Case {
        const char* name;
        JSONValue result;
        bool confirmed;
    };
    const std::vector<Case> cases{
        {"ok", result("false", text(R"({"ok":true,"run_id":"r1"})")), true},
        {"authorized abort", result("false", text(R"({"ok":false,"authorized_abort":true,"run_id":"r1"})")), true},
        {"neither", result("false", text(R"({"ok":false,"run_id":"r1"})")), false},
        {"other run", result("false", text(R"({"ok":true,"run_id":"r2"})")), false},
        {"is an error", result("true", text(R"({"ok":true,"run_id":"r1"})")), false},
        {"isError not a flag", result("0", text(R"({"ok":true,"run_id":"r1"})")), false},
        {"empty content", result("false", "[]"), false},
        {"content not objects", result("false", R"([{"text":"{\"ok\":true,\"run_id\":\"r1\"}"},1])"), false},
        {"text holds an array", result("false", text(R"([{"ok":true,"run_id":"r1"}])")), false},
        {"text not JSON", result("false", text("ok")), false},
    };
    for (const auto& c : cases) EXPECT_EQ(confirmedAbortRunId(c.result, "r1"), c.confirmed ? std::optional<std::string>("r1") : std::nullopt) << c.name;
}

}  // namespace
}  // namespace vazadar
