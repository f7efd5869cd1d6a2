// The core's Spawn bookkeeping through the real dispatcher: actions consumed once and only
// with their binding, the launch and end reports, idempotent results and owner-only tools.
#include <gtest/gtest.h>

#include "tests/VazadarServiceHost/DomainCoreFixture.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::DomainCoreTest;

class SpawnCoreTest : public DomainCoreTest {
protected:
    JSONValue supervise(const std::string& operation, const std::string& payload) {
        auto text = runtime->callSynchronized("service.spawnSupervisor", R"([")" + operation + R"(",)" + payload + "]");
        EXPECT_TRUE(text);
        return text ? json(*text) : JSONValue();
    }
    JSONValue asAttempt(const std::string& credential, const std::string& params) {
        auto text = runtime->callSynchronized("dispatch", R"([{"kind":"attempt","attempt":")" + credential +
                                                              R"("},{"jsonrpc":"2.0","id":1,"method":"run_result","params":)" + params + "}]");
        EXPECT_TRUE(text);
        return text ? json(*text) : JSONValue();
    }
    // A prepared and approved run, offered by next_launch.
    JSONValue launchOne() {
        fs::create_directories(home() / "project");
        JSONValue made = result("spawn.prepare", R"({"project":")" + (home() / "project").string() +
                                                     R"(","template":"investigate","provider":"codex","objective":"look"})");
        result("spawn.decide", R"({"run_id":")" + textAt(made, {"run_id"}) + R"(","attempt_id":")" + textAt(made, {"attempt_id"}) +
                                   R"(","manifest_hash":")" + textAt(made, {"manifest_hash"}) + R"(","decision_epoch":)" +
                                   textAt(made, {"decision_epoch"}) + R"(,"decision":"approve"})");
        return supervise("next_launch", R"({"provider_versions":{"codex":"0.177.3"},"run_root":"/runs","user":"u"})");
    }
};

TEST_F(SpawnCoreTest, ActionsAreConsumedOnceWithTheirBinding) {
    JSONValue offered = launchOne();
    const JSONValue* launch = offered.member("launch");
    ASSERT_TRUE(launch) << *offered.sortedJSONData();
    EXPECT_EQ(textAt(*launch, {"run_home"}), "/runs/" + textAt(*launch, {"attempt_id"}) + "/home");
    EXPECT_EQ(textAt(*launch, {"config_dir"}), "/runs/" + textAt(*launch, {"attempt_id"}) + "/home/.codex");
    EXPECT_EQ(textAt(*launch, {"tier"}), "certified");
    const std::string action = *launch->member("dispatch_action")->sortedJSONData();
    std::string forged = action;
    forged.replace(forged.find("\"authorization_binding\":\"") + 25, 4, "0000");
    EXPECT_EQ(*supervise("consume_action", R"({"action":)" + forged + "}").member("execute")->boolValue(), false);
    EXPECT_EQ(*supervise("consume_action", R"({"action":)" + action + "}").member("execute")->boolValue(), true);
    EXPECT_EQ(*supervise("consume_action", R"({"action":)" + action + "}").member("execute")->boolValue(), false);

    // Launched, then the result (once per key), then the end.
    const std::string attempt = R"({"attempt_id":")" + textAt(*launch, {"attempt_id"}) + R"("})";
    EXPECT_EQ(*supervise("launched", attempt).member("ok")->boolValue(), true);
    EXPECT_EQ(*supervise("launched", attempt).member("ok")->boolValue(), false);
    const std::string credential = textAt(*launch, {"credential"});
    const std::string report = R"({"idempotency_key":"k","outcome":"succeeded","summary":"done"})";
    EXPECT_EQ(textAt(asAttempt(credential, report), {"result", "outcome"}), "succeeded");
    EXPECT_EQ(textAt(asAttempt(credential, report), {"result", "duplicate"}), "true");
    EXPECT_EQ(textAt(asAttempt(credential, R"({"idempotency_key":"other","outcome":"failed","summary":"x"})"), {"error", "data", "code"}),
              "CONFLICT");
    EXPECT_EQ(textAt(asAttempt("forged", report), {"error", "data", "code"}), "AUTH_FAILED");
    EXPECT_EQ(textAt(supervise("exited", R"({"attempt_id":")" + textAt(*launch, {"attempt_id"}) + R"(","exit_code":0})"), {"state"}),
              "succeeded");
    // The credential itself is never stored.
    EXPECT_EQ(runtime->callSynchronized("dispatch", R"([{"kind":"native"},{"jsonrpc":"2.0","id":1,"method":"ui.spawn"}])")
                  ->find(credential), std::string::npos);
}

TEST_F(SpawnCoreTest, EndsAreMappedToStates) {
    struct Case {
        const char* name;
        std::string before;  // what happens between launched and exited
        std::string exit;
        std::string state;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"no result, a status", "", "1", "failed", "exited_without_result"},
        {"no status (helper restarted)", "", "null", "interrupted", "helper_restarted"},
        {"cancelled while running", "cancel", "-15", "cancelled", "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JSONValue offered = launchOne();
        const std::string id = textAt(offered, {"launch", "attempt_id"});
        supervise("launched", R"({"attempt_id":")" + id + R"("})");
        if (c.before == "cancel") {
            JSONValue cancelled = result("spawn.cancel", R"({"run_id":")" + textAt(offered, {"launch", "run_id"}) + R"("})");
            EXPECT_EQ(textAt(cancelled, {"dispatch_action", "operation"}), "abort");
        }
        EXPECT_EQ(textAt(supervise("exited", R"({"attempt_id":")" + id + R"(","exit_code":)" + c.exit + "}"), {"state"}), c.state);
        JSONValue spawn = result("ui.spawn");
        EXPECT_EQ(textAt(spawn.member("runs")->arrayValue()->front(), {"terminal_reason"}), c.reason);
    }
    // Nothing is offered while Spawn is off.
    result("features.set_enabled", R"({"feature_key":"spawn","enabled":false})");
    EXPECT_EQ(textAt(supervise("next_launch", R"({"provider_versions":{"codex":"0.177.3"},"run_root":"/runs","user":"u"})"),
                     {"blocked", "reason"}),
              "spawn_not_effective");
}

TEST_F(SpawnCoreTest, AgentsSeeOnlyTheirOwnRuns) {
    fs::create_directories(home() / "project");
    const AuthenticatedPeer one = mcp("spawn", "c1"), two = mcp("spawn", "c2");
    JSONValue made = tool(one, "bot_spawn", R"({"manifest":{"project":")" + (home() / "project").string() +
                                                R"(","template":"implement","provider":"claude-code","objective":"x"},"idempotency_key":"k"})");
    EXPECT_EQ(textAt(made, {"state"}), "awaiting_authorization");
    const std::string run = R"({"run":")" + textAt(made, {"run_id"}) + R"("})";
    EXPECT_EQ(textAt(tool(one, "bot_status", run), {"state"}), "awaiting_authorization");
    EXPECT_EQ(toolFailure(two, "bot_status", run), "NOT_FOUND_OR_NOT_VISIBLE");
    EXPECT_EQ(toolFailure(two, "bot_abort", run), "NOT_FOUND_OR_NOT_VISIBLE");
    EXPECT_EQ(tool(two, "bot_list").member("runs")->arrayValue()->size(), 0u);
    // A waiting run is cancelled at once; no abort action is needed.
    JSONValue aborted = tool(one, "bot_abort", run);
    EXPECT_EQ(textAt(aborted, {"state"}), "cancelled");
    EXPECT_EQ(aborted.member("dispatch_action"), nullptr);
    EXPECT_EQ(textAt(tool(one, "bot_check", R"({"manifest":{"run_id":")" + textAt(made, {"run_id"}) + R"("}})"), {"state"}), "inconclusive");
    EXPECT_EQ(textAt(tool(one, "bot_send", R"({"run":")" + textAt(made, {"run_id"}) + R"(","input":"hi"})"), {"delivered"}), "false");
}

}  // namespace
}  // namespace vazadar
