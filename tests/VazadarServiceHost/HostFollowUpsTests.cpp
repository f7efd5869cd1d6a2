// The host's part of some core methods: configuration hand-over and spawn readiness,
// registration files, index work, discarded run folders and the spawn driver, through the real
// runtime and dispatcher with a core that answers whatever the request's params.reply says.
#include "VazadarServiceHost/Dispatch/HostFollowUps.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchAction.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchLauncher.hpp"
#include "tests/VazadarServiceHost/ServicesFixture.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

const AuthenticatedPeer nativePeer{"reg_app", {"native"}, "c1", std::nullopt};
const AuthenticatedPeer mcpPeer{"reg_mcp", {"spawn"}, "c2", "spawn"};

constexpr const char* followUpCore = R"JS(
"use strict";
const calls = [];
let configureAnswer = null;
let configureThrows = false;
let readiness = { ok: true };
globalThis.VazadarCore = {
  dispatch(peer, request) {
    const params = request.params || {};
    calls.push(request.method);
    if (params.reply === undefined) return null;
    const reply = { jsonrpc: "2.0", id: request.id === undefined ? null : request.id };
    for (const key of Object.keys(params.reply)) reply[key] = params.reply[key];
    return reply;
  },
  wake() { return null; },
  closeConnection() { return null; },
  drain() { return null; },
  service: {
    configureService(config) {
      calls.push("configure:" + JSON.stringify(config));
      if (configureThrows) throw new Error("no configuration");
      return configureAnswer;
    },
    spawnSupervisor(operation) {
      calls.push("spawnSupervisor:" + operation);
      if (readiness === "throw") throw new Error("supervisor down");
      return readiness;
    },
  },
  setUp(answer, throws, ready) { configureAnswer = answer; configureThrows = throws; readiness = ready; return null; },
  history() { return calls.splice(0); },
};
)JS";

class RecordingLauncher final : public SpawnDispatchLauncher {
public:
    void requestLaunch() override { record("launch"); }
    void abortLiveRun(const SpawnDispatchAction& action, CoreRuntime&) override { record("abort " + action.runId + "/" + action.attemptId); }
    void applySteps(const std::string& applyId, const JSONValue& first) override {
        record("apply " + applyId + " " + std::string(first.member("kind")->stringValue().value_or("")));
    }
    void stopAllRuns() override { record("stop"); }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    void record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

class HostFollowUpsTest : public testing::ServicesFixture {
protected:
    void SetUp() override {
        startCore(followUpCore);
        HostFollowUps::install(*dispatcher, store);
    }
    // The reply to `method` whose core answer is `replyJSON`, decoded.
    JSONValue send(const std::string& method, const std::string& replyJSON, const std::string& moreParams = "",
                   const AuthenticatedPeer& peer = nativePeer) {
        const std::string line = R"({"jsonrpc":"2.0","id":7,"method":")" + method + R"(","params":{"reply":)" + replyJSON +
                                 (moreParams.empty() ? "" : "," + moreParams) + "}}";
        const DispatchOutcome outcome = dispatcher->dispatch(line, peer);
        const auto* reply = outcome.as<DispatchOutcome::Reply>();
        if (!reply) {
            ADD_FAILURE() << "not a reply";
            return JSONValue();
        }
        auto decoded = JSONValue::decode(reply->text);
        EXPECT_TRUE(decoded) << reply->text;
        return decoded ? *decoded : JSONValue();
    }
    static JSONValue json(const std::string& text) { return *JSONValue::decode(text); }
    std::vector<std::string> coreCalls() {
        std::vector<std::string> out;
        auto text = runtime->callSynchronized("history", "[]");
        if (!text) {
            ADD_FAILURE() << text.error().description();
            return out;
        }
        const JSONValue calls = json(*text);
        for (const JSONValue& call : *calls.arrayValue())
            out.emplace_back(*call.stringValue());
        return out;
    }
    void setUpCore(const std::string& answer, bool throws, const std::string& readiness) {
        auto set = runtime->callSynchronized("setUp", "[" + answer + "," + (throws ? "true" : "false") + "," + readiness + "]");
        ASSERT_TRUE(set) << set.error().description();
        coreCalls();
    }
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

TEST_F(HostFollowUpsTest, ServiceConfigureHandsTheConfigurationOverAndSignalsReadiness) {
    dispatcher->setSpawnDriver(launcher);
    const std::string config =
        R"(configure:{"allowUncertifiedSpawn":false,"homeDir":"/home/test","ownerDeveloperMode":false,"productVersion":"1.4.0"})";
    struct Case {
        const char* name;
        std::string answer;
        bool throws;
        std::string readiness;
        std::string request;
        std::string reply;
        std::vector<std::string> calls;
        std::vector<std::string> launches;
    };
    const std::string spawnOn = R"({"facts":{"toggles":{"shared_memory":true,"crosstalk":false,"spawn":true}}})";
    const std::vector<Case> cases{
        {"null without params", "null", false, "{}", R"({"jsonrpc":"2.0","id":1,"method":"service.configure"})",
         R"({"jsonrpc":"2.0","id":1,"result":null})", {config}, {}},
        {"bare string, params not an object", R"("ready")", false, "{}",
         R"({"jsonrpc":"2.0","id":"a","method":"service.configure","params":[1]})", R"({"jsonrpc":"2.0","id":"a","result":"ready"})",
         {config}, {}},
        {"spawn on", spawnOn, false, R"({"ok":true})", R"({"jsonrpc":"2.0","id":2,"method":"service.configure","params":{}})",
         R"({"jsonrpc":"2.0","id":2,"result":)" + spawnOn + "}", {config, "spawnSupervisor:dispatch_ready"}, {"launch"}},
        {"readiness not ok", spawnOn, false, R"({"ok":false})", R"({"jsonrpc":"2.0","id":3,"method":"service.configure"})",
         R"({"jsonrpc":"2.0","id":3,"result":)" + spawnOn + "}", {config, "spawnSupervisor:dispatch_ready"}, {}},
        {"readiness fails", spawnOn, false, R"("throw")", R"({"jsonrpc":"2.0","id":4,"method":"service.configure"})",
         R"({"jsonrpc":"2.0","id":4,"result":)" + spawnOn + "}", {config, "spawnSupervisor:dispatch_ready"}, {}},
        {"a toggle that is not a Boolean", R"({"facts":{"toggles":{"spawn":true,"crosstalk":"on"}}})", false, R"({"ok":true})",
         R"({"jsonrpc":"2.0","id":5,"method":"service.configure"})",
         R"({"jsonrpc":"2.0","id":5,"result":{"facts":{"toggles":{"spawn":true,"crosstalk":"on"}}}})", {config}, {}},
        {"spawn off", R"({"facts":{"toggles":{"spawn":false}}})", false, R"({"ok":true})",
         R"({"jsonrpc":"2.0","id":6,"method":"service.configure"})", R"({"jsonrpc":"2.0","id":6,"result":{"facts":{"toggles":{"spawn":false}}}})",
         {config}, {}},
        {"the core fails", "null", true, "{}", R"({"jsonrpc":"2.0","id":8,"method":"service.configure"})",
         R"({"jsonrpc":"2.0","id":8,"error":{"code":-32050,"message":"configureService failed"}})", {config}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpCore(c.answer, c.throws, c.readiness);
        const DispatchOutcome outcome = dispatcher->dispatch(c.request, nativePeer);
        const auto* reply = outcome.as<DispatchOutcome::Reply>();
        ASSERT_TRUE(reply);
        EXPECT_EQ(json(reply->text), json(c.reply)) << reply->text;
        EXPECT_EQ(coreCalls(), c.calls);
        EXPECT_EQ(launcher->take(), c.launches);
    }
    auto lines = logged();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("Spawn dispatch readiness refused: "); }),
              lines.end());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("configureService failed: "); }),
              lines.end());

    // From an MCP peer the method is the core's like any other.
    EXPECT_EQ(send("service.configure", R"({"result":"core"})", "", mcpPeer), json(R"({"jsonrpc":"2.0","id":7,"result":"core"})"));
    EXPECT_EQ(coreCalls(), std::vector<std::string>{"service.configure"});
}

TEST_F(HostFollowUpsTest, RegistrationFilesAreWrittenAndTheClientGetsTheirPath) {
    // create: the file holds the secret, the reply names the file instead.
    auto created = send("registrations.create",
                        R"({"result":{"registration":{"registrationId":"reg_new","modules":["memory"]},"secret":"s3cret"}})");
    EXPECT_EQ(created, json(R"({"jsonrpc":"2.0","id":7,"result":{"registration":{"registrationId":"reg_new","modules":["memory"]},)"
                            R"("secretFile":"registrations/reg_new.json"}})"));
    auto stored = store->lookup("reg_new");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->secret, "s3cret");
    EXPECT_EQ(stored->modules, std::vector<std::string>{"memory"});
    EXPECT_FALSE(stored->revoked);

    // Missing members: passed unchanged, nothing written.
    const std::string partial = R"({"result":{"registration":{"registrationId":"reg_half","modules":["memory"]}}})";
    EXPECT_EQ(send("registrations.create", partial), json(R"({"jsonrpc":"2.0","id":7,)" + partial.substr(1)));
    EXPECT_FALSE(store->lookup("reg_half"));
    // From an MCP peer nothing is written.
    send("registrations.create", R"({"result":{"registration":{"registrationId":"reg_mcp1","modules":["memory"]},"secret":"x"}})", "",
         mcpPeer);
    EXPECT_FALSE(store->lookup("reg_mcp1"));

    // connections.apply: only when ok; the registration object names the file.
    send("connections.apply", R"({"result":{"ok":false,"registration":{"registration_id":"reg_no","secret":"a","modules":["spawn"]}}})");
    EXPECT_FALSE(store->lookup("reg_no"));
    auto applied = send("connections.apply",
                        R"({"result":{"ok":true,"write":{"path":"\/x"},"registration":{"registration_id":"reg_yes","secret":"b","modules":["spawn","crosstalk"]}}})");
    EXPECT_EQ(applied, json(R"({"jsonrpc":"2.0","id":7,"result":{"ok":true,"write":{"path":"/x"},"registration":{"registration_id":"reg_yes",)"
                            R"("modules":["spawn","crosstalk"],"secretFile":"registrations/reg_yes.json"}}})"));
    ASSERT_TRUE(store->lookup("reg_yes"));
    EXPECT_EQ(store->lookup("reg_yes")->secret, "b");

    // revoke: rewritten revoked; an unknown id writes nothing; the reply is the core's.
    const std::string revoke = R"({"result":{"registration":{"registrationId":"reg_new"}}})";
    EXPECT_EQ(send("registrations.revoke", revoke), json(R"({"jsonrpc":"2.0","id":7,"result":{"registration":{"registrationId":"reg_new"}}})"));
    ASSERT_TRUE(store->lookup("reg_new"));
    EXPECT_TRUE(store->lookup("reg_new")->revoked);
    EXPECT_EQ(store->lookup("reg_new")->secret, "s3cret");
    send("registrations.revoke", R"({"result":{"registration":{"registrationId":"reg_gone"}}})");
    EXPECT_FALSE(fs::exists(store->directory() / "reg_gone.json"));

    // A folder that cannot be written: the create becomes an error carrying the request's id.
    fs::remove_all(store->directory());
    testing::writeFile(store->directory(), "not a folder");
    EXPECT_EQ(send("registrations.create", R"({"result":{"registration":{"registrationId":"reg_fail","modules":["memory"]},"secret":"z"}})"),
              json(R"({"jsonrpc":"2.0","id":7,"error":{"code":-32050,"message":"cannot write the registration file"}})"));
    auto lines = logged();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("registration file write failed: ")) << lines.back();
}

TEST_F(HostFollowUpsTest, IndexWorkStartsOnlyAfterASuccessfulSourceChange) {
    int kicks = 0;
    dispatcher->setOnIndexWork([&] { ++kicks; });
    send("memory.add_source", R"({"result":{}})");
    send("memory.resume_source", R"({"result":null})");
    send("memory.rescan_source", R"({"result":{}})");
    EXPECT_EQ(kicks, 3);
    send("memory.add_source", R"({"error":{"code":-32000,"message":"no"}})");
    send("memory.remove_source", R"({"result":{}})");
    send("memory.add_source", R"({"result":{}})", "", mcpPeer);
    EXPECT_EQ(kicks, 3);
}

TEST_F(HostFollowUpsTest, DiscardRemovesOnlyRealFoldersBelowTheRunRoot) {
    const fs::path runs = folder() / "runs";
    const fs::path outside = folder() / "outside";
    fs::create_directories(runs / "run_a" / "work" / "deep");
    testing::writeFile(runs / "run_a" / "work" / "deep" / "f.txt", "x");
    fs::create_directories(outside / "keep");
    testing::writeFile(outside / "keep" / "kept.txt", "kept");
    fs::create_symlink(outside, runs / "run_a" / "work" / "link-out");
    testing::writeFile(runs / "plain.txt", "plain");
    fs::create_symlink(outside, runs / "run_link");

    // Without a run root nothing goes.
    const std::string five = R"({"result":{"remove_roots":["a","b","c","d","e"]}})";
    send("spawn.discard", five);
    EXPECT_EQ(logged().back(), "discard: no run root configured; left 5 root(s) in place");

    dispatcher->setRunRoot(runs);
    const std::vector<std::string> entries{runs.string(), outside.string(), (runs / "plain.txt").string(),
                                           (runs / "run_link").string(), (runs / "run_a").string()};
    std::string list;
    for (const auto& entry : entries) list += (list.empty() ? "\"" : ",\"") + entry + "\"";
    const size_t before = logged().size();
    send("spawn.discard", R"({"result":{"remove_roots":[)" + list + "]}}");
    auto lines = logged();
    ASSERT_EQ(lines.size(), before + 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines[before + i], "discard: refused to remove " + entries[i] + " (outside the run root or not a directory)");
    EXPECT_FALSE(fs::exists(fs::symlink_status(runs / "run_a")));
    EXPECT_TRUE(fs::exists(runs / "plain.txt"));
    EXPECT_TRUE(fs::exists(outside / "keep" / "kept.txt"));

    // A piece swapped for a link after the check: the walk never follows it.
    fs::create_directories(outside / "run_b" / "inner");
    fs::create_symlink(outside, runs / "swapped");
    auto removed = removeFolderTreeBeneath(runs, "swapped/run_b");
    ASSERT_FALSE(removed);
    EXPECT_TRUE(removed.error() == ELOOP || removed.error() == ENOTDIR) << removed.error();
    EXPECT_TRUE(fs::exists(outside / "run_b" / "inner"));
    EXPECT_FALSE(removeFolderTreeBeneath(runs, "../outside/keep"));
    EXPECT_TRUE(fs::exists(outside / "keep" / "kept.txt"));
}

TEST_F(HostFollowUpsTest, SpawnFollowUpsDriveTheLauncher) {
    const std::string action =
        R"({"action_id":"act","run_id":"run_1","attempt_id":"att_1","operation":"abort","policy_epoch":"1","authorization_binding":"b"})";
    const std::string startAction =
        R"({"action_id":"act","run_id":"run_1","attempt_id":"att_1","operation":"start","policy_epoch":"1","authorization_binding":"b"})";
    const std::string botAbortText = R"({\"ok\":true,\"run_id\":\"run_1\",\"dispatch_action\":)" + [&] {
        std::string escaped;
        for (char c : action) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        return escaped;
    }() + "}";
    struct Case {
        const char* name;
        std::string method;
        std::string reply;
        std::string params;
        AuthenticatedPeer peer;
        std::vector<std::string> launcher;
    };
    const std::vector<Case> cases{
        {"decide to queued", "spawn.decide", R"({"result":{"state":"queued"}})", "", nativePeer, {"launch"}},
        {"retry to running", "spawn.retry", R"({"result":{"state":"running"}})", "", nativePeer, {}},
        {"spawn switched on", "features.set_enabled", R"({"result":{"feature_key":"spawn","toggle":true}})", "", nativePeer, {"launch"}},
        {"spawn switched off", "features.set_enabled", R"({"result":{"feature_key":"spawn","toggle":false}})", "", nativePeer, {}},
        {"another feature", "features.set_enabled", R"({"result":{"feature_key":"crosstalk","toggle":true}})", "", nativePeer, {}},
        {"cancel", "spawn.cancel", R"({"result":{"dispatch_action":)" + action + "}}", R"("run_id":"run_1")", nativePeer, {"abort run_1/att_1"}},
        {"cancel of another run", "spawn.cancel", R"({"result":{"dispatch_action":)" + action + "}}", R"("run_id":"run_2")", nativePeer, {}},
        {"cancel of another attempt", "spawn.cancel", R"({"result":{"dispatch_action":)" + action + "}}",
         R"("run_id":"run_1","attempt_id":"att_9")", nativePeer, {}},
        {"cancel with a start action", "spawn.cancel", R"({"result":{"dispatch_action":)" + startAction + "}}", R"("run_id":"run_1")",
         nativePeer, {}},
        {"cancel with an error", "spawn.cancel", R"({"error":{"code":1,"message":"x"},"result":{"dispatch_action":)" + action + "}}",
         R"("run_id":"run_1")", nativePeer, {}},
        {"accepted work", "features.cancel_accepted_work",
         R"({"result":{"feature_key":"spawn","dispatch_actions":[)" + action + "," + startAction + R"(,{"run_id":"x"}]}})", "", nativePeer,
         {"abort run_1/att_1"}},
        {"apply", "spawn.apply", R"({"result":{"apply_id":"ap_1","next":{"kind":"copy"}}})", "", nativePeer, {"apply ap_1 copy"}},
        {"apply without next", "spawn.apply", R"({"result":{"apply_id":"ap_1"}})", "", nativePeer, {}},
        {"bot_abort from MCP", "tools/call",
         R"({"result":{"isError":false,"content":[{"type":"text","text":")" + botAbortText + R"("}]}})",
         R"("name":"bot_abort","arguments":{"run_id":"run_1"})", mcpPeer, {"abort run_1/att_1"}},
        {"bot_abort from the application", "tools/call",
         R"({"result":{"isError":false,"content":[{"type":"text","text":")" + botAbortText + R"("}]}})",
         R"("name":"bot_abort","arguments":{"run_id":"run_1"})", nativePeer, {}},
        {"bot_abort for another run", "tools/call",
         R"({"result":{"isError":false,"content":[{"type":"text","text":")" + botAbortText + R"("}]}})",
         R"("name":"bot_abort","arguments":{"run_id":"run_2"})", mcpPeer, {}},
    };
    setUpCore("null", false, R"({"ok":true})");
    // Without a driver nothing is scheduled.
    send("spawn.decide", R"({"result":{"state":"queued"}})");
    EXPECT_EQ(coreCalls(), std::vector<std::string>{"spawn.decide"});
    dispatcher->setSpawnDriver(launcher);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = send(c.method, c.reply, c.params, c.peer);
        EXPECT_EQ(launcher->take(), c.launcher);
        // The reply is the core's whatever was done.
        auto expected = json(c.reply);
        JSONValue::Object members = *expected.objectValue();
        members["jsonrpc"] = JSONValue("2.0");
        members["id"] = JSONValue(7);
        EXPECT_EQ(reply, JSONValue(members));
    }
}

TEST(SpawnDispatchAction, DecodesOnlyTheExactShape) {
    const std::string good =
        R"({"action_id":"a","run_id":"r","attempt_id":"t","operation":"start","policy_epoch":"1","authorization_binding":"b"})";
    auto decoded = SpawnDispatchAction::decode(*JSONValue::decode(good));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (SpawnDispatchAction{"a", "r", "t", "start", "1", "b"}));
    const std::vector<std::string> refused{
        R"({"action_id":"a","run_id":"r","attempt_id":"t","operation":"pause","policy_epoch":"1","authorization_binding":"b"})",
        R"({"action_id":"","run_id":"r","attempt_id":"t","operation":"abort","policy_epoch":"1","authorization_binding":"b"})",
        R"({"action_id":"a","run_id":"r","attempt_id":"t","operation":"abort","policy_epoch":1,"authorization_binding":"b"})",
        R"({"action_id":"a","run_id":"r","attempt_id":"t","operation":"abort","policy_epoch":"1"})",
        R"({"action_id":"a","run_id":"r","attempt_id":"t","operation":"abort","policy_epoch":"1","authorization_binding":"b","x":"y"})",
        R"(["a"])",
    };
    for (const auto& text : refused) EXPECT_FALSE(SpawnDispatchAction::decode(*JSONValue::decode(text))) << text;
}

}  // namespace
}  // namespace vazadar
