// The domain core's frame, authorization, features, counters, registrations, connections and
// attention (DomainCoreFixture.hpp runs the staged script).
#include "tests/VazadarServiceHost/DomainCoreFixture.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::app;
using testing::DomainCoreTest;

TEST_F(DomainCoreTest, FrameAnswersAndRefusals) {
    EXPECT_EQ(call("ping"), json(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
    EXPECT_EQ(failure("no.such.method"), "-32601");
    EXPECT_EQ(failure("features.set_enabled", R"({"feature_key":"spawn"})"), "-32602 INVALID_ARGUMENT");
    EXPECT_EQ(failure("features.set_enabled", R"({"feature_key":"teleport","enabled":true})"), "-32602 INVALID_ARGUMENT");
    EXPECT_EQ(failure("features.set_enabled", "[1]"), "-32602 INVALID_ARGUMENT");
    // Notifications get no reply, even for unknown methods.
    auto notification = dispatcher->dispatch(R"({"jsonrpc":"2.0","method":"ui.features"})", app);
    EXPECT_EQ(notification.as<DispatchOutcome::Reply>()->text, "");
    EXPECT_EQ(dispatcher->dispatch(R"({"jsonrpc":"2.0","method":"nothing"})", app).as<DispatchOutcome::Reply>()->text, "");
    EXPECT_EQ(failure("x", "{}", app), "-32601");
    auto invalidRequest = dispatcher->dispatch(R"({"jsonrpc":"1.0","id":4,"method":"ping"})", app);
    EXPECT_EQ(json(invalidRequest.as<DispatchOutcome::Reply>()->text).member("error")->member("code")->intValue(), -32600);
}

TEST_F(DomainCoreTest, AuthorizationMatrix) {
    const AuthenticatedPeer memory = mcp("memory");
    const AuthenticatedPeer spawn = mcp("spawn");
    const AuthenticatedPeer noModule{memory.registration, {"memory"}, "c10", std::nullopt};
    const AuthenticatedPeer unknown{"reg_unknown", {"memory"}, "c11", "memory"};
    const AuthenticatedPeer attempt{"", {}, "c12", std::nullopt};
    struct Case {
        const char* name;
        AuthenticatedPeer peer;
        std::string method;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"app: features", app, "ui.features", true},
        {"app: MCP methods are not the app's", app, "tools/list", false},
        {"mcp: initialize", memory, "initialize", true},
        {"mcp: tools/list", spawn, "tools/list", true},
        {"mcp: ping", memory, "ping", true},
        {"mcp: the app's methods", memory, "ui.features", false},
        {"mcp: service.configure", memory, "service.configure", false},
        {"mcp: registrations", spawn, "registrations.create", false},
        {"mcp without a module: ping", noModule, "ping", true},
        {"mcp without a module: initialize", noModule, "initialize", false},
        {"mcp of an unknown registration", unknown, "initialize", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JSONValue answer = call(c.method, c.method == "registrations.create" ? R"({"modules":["spawn"]})" : "{}", c.peer);
        EXPECT_EQ(answer.member("result") != nullptr, c.allowed) << *answer.sortedJSONData();
        if (!c.allowed) {
            EXPECT_EQ(*answer.member("error")->member("code")->intValue(), -32601);
        }
    }
    // An attempt peer (the spawn supervisor's) reaches nothing yet.
    auto attemptReply = runtime->callSynchronized("dispatch", R"([{"kind":"attempt","attempt":"att_1"},{"jsonrpc":"2.0","id":1,"method":"run_result"}])");
    ASSERT_TRUE(attemptReply);
    EXPECT_EQ(*json(*attemptReply).member("error")->member("code")->intValue(), -32601);
    // A revoked registration loses its methods.
    result("registrations.revoke", R"({"registration_id":")" + memory.registration + R"("})");
    EXPECT_EQ(failure("initialize", "{}", memory), "-32601");
    EXPECT_EQ(failure("registrations.revoke", R"({"registration_id":"reg_never"})"), "-32000 NOT_FOUND_OR_NOT_VISIBLE");
}

TEST_F(DomainCoreTest, MCPProtocolAndTheToolCatalogues) {
    EXPECT_EQ(result("initialize", R"({"protocolVersion":"2026-07-28"})", mcp("crosstalk")),
              json(R"({"protocolVersion":"2026-07-28","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"vazadar-crosstalk","version":"1.4.0"}})"));
    const std::vector<std::string> spawnTools{"bot_capabilities", "bot_quota", "bot_spawn", "bot_list", "bot_status", "bot_verify",
                                              "bot_read",         "bot_wait",  "bot_send",  "bot_abort", "bot_diff",  "bot_check"};
    const std::vector<std::string> crosstalkTools{"crosstalk_register", "crosstalk_peers",    "crosstalk_send",     "crosstalk_inbox",
                                                  "crosstalk_ack",      "crosstalk_status",   "crosstalk_withdraw", "crosstalk_unregister"};
    const std::vector<std::string> memoryTools{"kb_search", "kb_read", "kb_context", "kb_sources", "kb_stats", "kb_propose"};
    EXPECT_EQ(names(*result("tools/list", "{}", mcp("spawn")).member("tools"), "name"), spawnTools);
    EXPECT_EQ(names(*result("tools/list", "{}", mcp("crosstalk")).member("tools"), "name"), crosstalkTools);
    const AuthenticatedPeer memory = mcp("memory");
    EXPECT_EQ(names(*result("tools/list", "{}", memory).member("tools"), "name"), memoryTools);
    // The text as the core writes it keeps the catalogue's member order.
    const DispatchOutcome listed = dispatcher->dispatch(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", memory);
    const std::string& text = listed.as<DispatchOutcome::Reply>()->text;
    EXPECT_NE(text.find(R"({"name":"kb_stats","description":"Scoped counts and health for granted sources; no global corpus leakage.","inputSchema":{"type":"object","properties":{}}})"),
              std::string::npos) << text;
    EXPECT_NE(text.find(R"("citation_ids":{"type":"array","description":"References issued to this caller; at most 20."}},"required":["idempotency_key","title","summary"],"additionalProperties":false}})"),
              std::string::npos);
    // Another module's tool and an unknown one are errors of the tool, not of the protocol.
    JSONValue other = result("tools/call", R"({"name":"bot_spawn","arguments":{}})", memory);
    EXPECT_EQ(other.member("isError")->boolValue(), true);
    JSONValue missing = result("tools/call", R"({"name":"kb_nothing"})", memory);
    EXPECT_EQ(missing.member("isError")->boolValue(), true);
    EXPECT_EQ(*missing.member("content")->arrayValue()->front().member("type")->stringValue(), "text");
}

TEST_F(DomainCoreTest, FeaturesConfigurationAndCounters) {
    EXPECT_EQ(result("service.configure"), json(R"({"facts":{"toggles":{"shared_memory":true,"crosstalk":true,"spawn":true}}})"));
    JSONValue features = *result("ui.features").member("features");
    EXPECT_EQ(names(features, "feature_key"), (std::vector<std::string>{"shared_memory", "crosstalk", "spawn"}));
    EXPECT_EQ(names(features, "reason"), (std::vector<std::string>{"ok", "ok", "provider_unavailable"}));
    EXPECT_EQ(features.arrayValue()->front(),
              json(R"({"feature_key":"shared_memory","toggle":true,"effective":true,"reason":"ok","health":"ok",)"
                   R"("accepted_work":{"running":0,"queued":0,"deliveries":0,"indexing":0}})"));
    // Spawn is not in effect without a provider: readiness says no.
    EXPECT_EQ(*runtime->callSynchronized("service.spawnSupervisor", R"(["dispatch_ready",{}])"), R"({"ok":false})");

    EXPECT_EQ(result("features.set_enabled", R"({"feature_key":"crosstalk","enabled":false})"), json(R"({"feature_key":"crosstalk","toggle":false})"));
    EXPECT_EQ(names(*result("ui.features").member("features"), "reason")[1], "toggle_off");
    EXPECT_EQ(result("service.configure"), json(R"({"facts":{"toggles":{"shared_memory":true,"crosstalk":false,"spawn":true}}})"));
    EXPECT_EQ(result("features.cancel_accepted_work", R"({"feature_key":"spawn"})"), json(R"({"feature_key":"spawn","dispatch_actions":[]})"));
    // Toggles survive a restart.
    start();
    EXPECT_EQ(names(*result("ui.features").member("features"), "reason")[1], "toggle_off");

    // Counting only while participating; the export needs the current preview's hash.
    EXPECT_EQ(result("counters.preview").member("participating")->boolValue(), false);
    result("features.set_enabled", R"({"feature_key":"crosstalk","enabled":true})");
    EXPECT_EQ(result("counters.participate", R"({"participate":true})"), json(R"({"participating":true})"));
    result("features.set_enabled", R"({"feature_key":"crosstalk","enabled":true})");
    result("tools/call", R"({"name":"kb_nothing"})", mcp("memory"));
    JSONValue preview = result("counters.preview");
    EXPECT_EQ(names(*preview.member("fields"), "name"), (std::vector<std::string>{"day", "feature", "counter", "count"}));
    const std::string hash(*preview.member("preview_hash")->stringValue());
    EXPECT_EQ(hash.size(), 64u);
    JSONValue exported = result("counters.export", R"({"preview_hash":")" + hash + R"("})");
    EXPECT_EQ(*exported.member("jsonl")->stringValue(), R"({"count":1,"counter":"enabled","day":"2023-11-14","feature":"crosstalk"})" "\n");
    result("features.set_enabled", R"({"feature_key":"spawn","enabled":true})");
    EXPECT_EQ(failure("counters.export", R"({"preview_hash":")" + hash + R"("})"), "-32000 CONFLICT");
}

TEST_F(DomainCoreTest, RegistrationsAreIssuedAndTheHostWritesTheirFiles) {
    JSONValue made = result("registrations.create", R"({"modules":["memory","spawn"],"label":"claude-json"})");
    const std::string id(*made.member("registration")->member("registrationId")->stringValue());
    EXPECT_TRUE(id.starts_with("reg_") && id.size() == 20) << id;
    EXPECT_FALSE(made.member("secret"));
    EXPECT_EQ(*made.member("secretFile")->stringValue(), "registrations/" + id + ".json");
    auto stored = store->lookup(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->modules, (std::vector<std::string>{"memory", "spawn"}));
    EXPECT_EQ(stored->secret.size(), 43u);
    for (const char* modules : {R"([])", R"(["native"])", R"(["shared-memory"])", R"(["memory","memory"])", R"("memory")"})
        EXPECT_EQ(failure("registrations.create", std::string(R"({"modules":)") + modules + "}"), "-32602 INVALID_ARGUMENT") << modules;
    result("registrations.revoke", R"({"registration_id":")" + id + R"("})");
    EXPECT_TRUE(store->lookup(id)->revoked);
}

TEST_F(DomainCoreTest, AttentionRanksDecidesOnceAndExpires) {
    auto add = [&](const std::string& kind, const std::string& title, const std::string& expires = "null") {
        auto id = runtime->callSynchronized("test.addAttention", "[\"" + kind + "\",{\"title\":\"" + title + "\"}," + expires + "]");
        EXPECT_TRUE(id);
        return id ? std::string(*json(*id).stringValue()) : std::string();
    };
    const std::string note = add("notification", "draft");
    wall = wall + 1000;
    const std::string question = add("question", "which?");
    const std::string approval = add("action_authorization", "run it?");
    wall = wall + 10;
    const std::string expiring = add("question", "soon", std::to_string(static_cast<int64_t>(wall.load()) + 500));

    JSONValue panel = result("ui.attention");
    std::vector<std::string> order;
    for (const auto& entry : *panel.member("entries")->arrayValue()) order.emplace_back(*entry.member("request")->member("requestId")->stringValue());
    EXPECT_EQ(order, (std::vector<std::string>{approval, question, expiring, note}));
    EXPECT_EQ(*panel.member("presenter")->stringValue(), approval);
    EXPECT_EQ(*panel.member("entries")->arrayValue()->back().member("ageMs")->intValue(), 1010);

    EXPECT_EQ(result("attention.mark_presented", R"({"requestId":")" + question + R"(","version":1})"),
              json(R"({"requestId":")" + question + R"(","version":1,"presented":true})"));
    EXPECT_EQ(failure("attention.decide", R"({"requestId":")" + question + R"(","version":2,"choice":"answer"})"), "-32000 CONFLICT");
    JSONValue decided = call("attention.decide", R"({"requestId":")" + question + R"(","version":1,"choice":"answer","answer":"the second"})");
    EXPECT_EQ(*decided.member("result")->member("decision")->member("surfaceKind")->stringValue(), "native_surface");
    EXPECT_EQ(failure("attention.decide", R"({"requestId":")" + question + R"(","version":2,"choice":"deny"})"), "-32000 ALREADY_RESOLVED");
    EXPECT_EQ(failure("attention.decide", R"({"requestId":"att_none","version":1,"choice":"deny"})"), "-32000 NOT_FOUND_OR_NOT_VISIBLE");
    EXPECT_EQ(failure("attention.decide", R"({"requestId":")" + note + R"(","version":1,"choice":"launch"})"), "-32602 INVALID_ARGUMENT");

    // Past its expiry a request settles as expired when read.
    wall = wall + 600;
    EXPECT_EQ(failure("attention.decide", R"({"requestId":")" + expiring + R"(","version":1,"choice":"dismiss"})"), "-32000 ALREADY_RESOLVED");
    panel = result("ui.attention");
    EXPECT_EQ(panel.member("entries")->arrayValue()->size(), 2u);
}

TEST_F(DomainCoreTest, ConnectionsStatusReadsBothAgentsFiles) {
    auto status = [&] { return result("connections.status"); };
    JSONValue empty = status();
    EXPECT_EQ(*empty.member("launcher"), json(R"({"path":")" + (home() / ".local/share/Vazadar/bin/vazadar-mcp").string() + R"(","state":"missing"})"));
    const JSONValue::Array& clients = *empty.member("clients")->arrayValue();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(*clients[0].member("client")->stringValue(), "claude-json");
    EXPECT_EQ(*clients[0].member("config_path")->stringValue(), (home() / ".claude.json").string());
    EXPECT_EQ(*clients[1].member("config_path")->stringValue(), (home() / ".codex/config.toml").string());
    EXPECT_TRUE(clients[0].member("installed")->arrayValue()->empty());
    EXPECT_NE(clients[1].member("manual_snippet")->stringValue()->find("[mcp_servers.vazadar-spawn]"), std::string::npos);

    fs::create_directories(home() / ".codex");
    testing::writeFile(home() / ".claude.json",
                       R"({"mcpServers":{"other":{},"vazadar-shared-memory":{"command":"x"},"vazadar-mcp":{}},"projects":{}})");
    testing::writeFile(home() / ".codex" / "config.toml", "model = \"o3\"\n[mcp_servers.vazadar-spawn]\ncommand = \"x\"\n[mcp_servers.crosstalk]\n");
    fs::create_directories(home() / ".local/share/Vazadar/bin");
    testing::writeFile(home() / ".local/share/Vazadar/bin/vazadar-mcp", "#!/bin/sh\nexec '" + (temp / "gone").string() + "' \"$@\"\n");
    JSONValue found = status();
    EXPECT_EQ(*found.member("launcher")->member("state")->stringValue(), "stale");
    const JSONValue::Array& rows = *found.member("clients")->arrayValue();
    EXPECT_EQ(*rows[0].member("installed"), json(R"(["memory"])"));
    EXPECT_EQ(*rows[0].member("legacy"), json(R"(["vazadar-mcp"])"));
    EXPECT_EQ(*rows[1].member("installed"), json(R"(["spawn"])"));
    EXPECT_EQ(rows[1].member("install_available")->boolValue(), true);
    testing::writeFile(temp / "gone", "");
    EXPECT_EQ(*status().member("launcher")->member("state")->stringValue(), "ok");
    // A file that is not JSON lists nothing.
    testing::writeFile(home() / ".claude.json", "{not json");
    EXPECT_TRUE(status().member("clients")->arrayValue()->at(0).member("installed")->arrayValue()->empty());
}

TEST_F(DomainCoreTest, ConnectionsPlanApplyAndStatusRoundTrip) {
    const std::string original =
        "{\n  \"numStartups\": 3,\n  \"mcpServers\": {\n    \"other\": {\"command\": \"o\"},\n    \"vazadar-mcp\": {}\n  },\n  \"projects\": {}\n}\n";
    testing::writeFile(home() / ".claude.json", original);
    const std::string request = R"({"client":"claude-json","modules":["spawn","memory"],"migrate_legacy":false})";
    JSONValue plan = result("connections.plan_install", request);
    EXPECT_EQ(*plan.member("file")->member("action")->stringValue(), "write");
    EXPECT_EQ(plan.member("file")->member("byte_preserving")->boolValue(), true);
    EXPECT_EQ(names(*plan.member("preview")->member("installs"), "server"), (std::vector<std::string>{"vazadar-shared-memory", "vazadar-spawn"}));
    EXPECT_EQ(*plan.member("preview")->member("legacy_preserved"), json(R"(["vazadar-mcp"])"));
    EXPECT_TRUE(plan.member("refusals")->arrayValue()->empty());
    const std::string expected(*plan.member("file")->member("expected_sha256")->stringValue());

    // A stale digest is refused; the current one issues a registration and the content to write.
    auto apply = [&](const std::string& action, const std::string& digest, const std::string& params) {
        std::string body = params.substr(0, params.size() - 1) + R"(,"action":")" + action + R"(","expected_sha256":)" + digest +
                           R"(,"result_sha256":null})";
        return result("connections.apply", body);
    };
    EXPECT_EQ(apply("install", R"("0000")", request), json(R"({"ok":false,"code":"CONCURRENT_EDIT"})"));
    JSONValue applied = apply("install", "\"" + expected + "\"", request);
    ASSERT_EQ(applied.member("ok")->boolValue(), true) << *applied.sortedJSONData();
    const JSONValue& registration = *applied.member("registration");
    const std::string id(*registration.member("registration_id")->stringValue());
    EXPECT_FALSE(registration.member("secret"));
    EXPECT_EQ(*registration.member("secretFile")->stringValue(), "registrations/" + id + ".json");
    ASSERT_TRUE(store->lookup(id));
    EXPECT_EQ(store->lookup(id)->modules, (std::vector<std::string>{"memory", "spawn"}));
    const std::string content(*applied.member("write")->member("content")->stringValue());
    EXPECT_EQ(*applied.member("write")->member("backup_content")->stringValue(), original);
    // Every byte outside our entries stays; the new entries run the launcher for this registration.
    EXPECT_TRUE(content.starts_with("{\n  \"numStartups\": 3,\n  \"mcpServers\": {\n    \"other\": {\"command\": \"o\"},\n    \"vazadar-mcp\": {},")) << content;
    EXPECT_TRUE(content.ends_with("\n  },\n  \"projects\": {}\n}\n")) << content;
    JSONValue written = json(content);
    EXPECT_EQ(*written.member("mcpServers")->member("vazadar-spawn")->member("args"),
              json(R"(["--module","spawn","--registration",")" + id + R"("])"));

    // The agent's file as the application writes it: installed, then an update, then removal.
    testing::writeFile(home() / ".claude.json", content);
    EXPECT_EQ(*result("connections.status").member("clients")->arrayValue()->at(0).member("installed"), json(R"(["memory","spawn"])"));
    JSONValue again = result("connections.plan_install", request);
    EXPECT_EQ(names(*again.member("preview")->member("installs"), "status"), (std::vector<std::string>{"update", "update"}));
    const std::string removeRequest = R"({"client":"claude-json","modules":["memory","spawn"],"migrate_legacy":true})";
    JSONValue removal = result("connections.plan_remove", removeRequest);
    EXPECT_EQ(names(*removal.member("preview")->member("removals"), "kind"), (std::vector<std::string>{"current", "current", "legacy"}));
    JSONValue removed = apply("remove", "\"" + std::string(*removal.member("file")->member("expected_sha256")->stringValue()) + "\"", removeRequest);
    ASSERT_EQ(removed.member("ok")->boolValue(), true);
    EXPECT_FALSE(removed.member("registration"));
    EXPECT_EQ(*removed.member("write")->member("content")->stringValue(),
              "{\n  \"numStartups\": 3,\n  \"mcpServers\": {\n    \"other\": {\"command\": \"o\"}\n  },\n  \"projects\": {}\n}\n");

    // An entry of another tool under our name, and a file that is not JSON.
    testing::writeFile(home() / ".claude.json", R"({"mcpServers":{"vazadar-spawn":{"command":"/usr/bin/other"}}})");
    JSONValue foreign = result("connections.plan_install", request);
    EXPECT_EQ(*foreign.member("preview")->member("skipped"), json(R"([{"server":"vazadar-spawn","reason":"foreign_entry_under_canonical_name"}])"));
    testing::writeFile(home() / ".claude.json", "{broken");
    JSONValue broken = result("connections.plan_install", request);
    EXPECT_EQ(*broken.member("refusals")->arrayValue()->front().member("code")->stringValue(), "unparseable_config");
    EXPECT_EQ(*broken.member("file")->member("action")->stringValue(), "none");
}

TEST_F(DomainCoreTest, CodexTablesBetweenMarkers) {
    const std::string request = R"({"client":"codex-toml","modules":["crosstalk"],"migrate_legacy":false})";
    JSONValue plan = result("connections.plan_install", request);
    EXPECT_EQ(*plan.member("file")->member("action")->stringValue(), "create");
    EXPECT_FALSE(plan.member("file")->member("expected_sha256"));
    JSONValue applied = result("connections.apply", R"({"client":"codex-toml","modules":["crosstalk"],"migrate_legacy":false,"action":"install","expected_sha256":null,"result_sha256":null})");
    ASSERT_EQ(applied.member("ok")->boolValue(), true) << *applied.sortedJSONData();
    EXPECT_FALSE(applied.member("write")->member("backup_path"));
    const std::string content(*applied.member("write")->member("content")->stringValue());
    EXPECT_NE(content.find("[mcp_servers.vazadar-crosstalk]\n"), std::string::npos) << content;
    fs::create_directories(home() / ".codex");
    testing::writeFile(home() / ".codex" / "config.toml", "model = \"o3\"\n\n" + content);
    EXPECT_EQ(*result("connections.status").member("clients")->arrayValue()->at(1).member("installed"), json(R"(["crosstalk"])"));
    EXPECT_EQ(*result("connections.plan_install", request).member("preview")->member("installs")->arrayValue()->front().member("status")->stringValue(),
              "update");
    // A hand-edited block is left alone.
    std::string edited = content;
    edited.replace(edited.find("args"), 4, "args2");
    testing::writeFile(home() / ".codex" / "config.toml", edited);
    EXPECT_EQ(*result("connections.plan_remove", request).member("preview")->member("skipped"),
              json(R"([{"server":"vazadar-crosstalk","reason":"modified_vazadar_entry"}])"));
}

}  // namespace
}  // namespace vazadar
