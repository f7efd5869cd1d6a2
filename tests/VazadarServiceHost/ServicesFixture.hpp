#pragma once
// A services server on a short temporary path, with the real core runtime running a small
// test core, the real registration store and dispatcher, and a call parker whose deadlines
// the test fires. Clients are raw line clients on the real socket.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Server/CallParker.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "VazadarServiceHost/Server/ServicesServer.hpp"
#include "tests/VazadarServiceHost/ManualParkerTimers.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

// A core whose "dispatch" answers by method: echo (the peer and params), silent (null), park
// (under params.key for params.deadlineMs, with params.alsoWake as "wake"), wakeup (a reply
// with params.objects as "wake"), throw, sized (a reply line of params.bytes bytes), raw
// (params.value as the whole reply) and initialize (the protocol version it saw). "wake"
// answers the oldest call parked under the key with {"woken": key}; closeConnection forgets a
// connection's parked calls; every call is kept in history().
inline constexpr const char* servicesTestCore = R"JS(
"use strict";
const calls = [];
const parked = [];
function reply(request, result) {
  return { jsonrpc: "2.0", id: request.id === undefined ? null : request.id, result };
}
globalThis.VazadarCore = {
  dispatch(peer, request) {
    const params = request.params || {};
    calls.push({ call: "dispatch", method: request.method, connection: peer.connection });
    switch (request.method) {
      case "echo": return reply(request, { peer, params });
      case "silent": return null;
      case "park": {
        parked.push({ key: params.key, id: request.id, connection: peer.connection });
        const r = reply(request, null);
        r.park = { key: params.key, deadlineMs: params.deadlineMs };
        r.wake = params.alsoWake;
        return r;
      }
      case "wakeup": {
        const r = reply(request, "woke");
        r.wake = params.objects;
        return r;
      }
      case "throw": throw new Error("boom");
      case "sized": {
        const base = JSON.stringify({ jsonrpc: "2.0", id: request.id, result: "" });
        return { jsonrpc: "2.0", id: request.id, result: "x".repeat(params.bytes - base.length) };
      }
      case "raw": return params.value;
      case "initialize": return reply(request, { protocolVersion: params.protocolVersion, seen: params.protocolVersion });
      default: return reply(request, { method: request.method });
    }
  },
  wake(key) {
    calls.push({ call: "wake", key });
    const index = parked.findIndex(p => p.key === key);
    if (index < 0) return null;
    const [call] = parked.splice(index, 1);
    return { jsonrpc: "2.0", id: call.id, result: { woken: key } };
  },
  closeConnection(peer) {
    calls.push({ call: "closeConnection", connection: peer.connection });
    for (let i = parked.length - 1; i >= 0; i--) if (parked[i].connection === peer.connection) parked.splice(i, 1);
    return null;
  },
  drain() {
    calls.push({ call: "drain" });
    return null;
  },
  history() { return calls; },
};
)JS";

class ServicesFixture : public ::testing::Test {
protected:
    static constexpr const char* productVersion = "1.4.0";

    std::filesystem::path folder() const { return temp.path(); }
    std::string socketPath() const { return (temp / "vazadar.sock").string(); }

    // The runtime, store, parker and dispatcher; no server yet.
    void startCore(const char* script = servicesTestCore) {
        writeFile(temp / "vazadar-core.js", script);
        auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db");
        ASSERT_TRUE(made) << CoreRuntime::describe(made.error());
        runtime = std::move(*made);
        auto opened = RegistrationStore::open(temp / "registrations");
        ASSERT_TRUE(opened) << opened.error().description();
        store = std::make_shared<RegistrationStore>(std::move(*opened));
        parker = CallParker::create(timers.starter());
        dispatcher = std::make_shared<CoreDispatcher>(runtime, store, "/home/test", productVersion, [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        });
    }

    // The settings of a server on `path` over this fixture's store, dispatcher and parker.
    ServicesServer::Settings settingsFor(const std::string& path) {
        ServicesServer::Settings settings;
        settings.socketPath = path;
        settings.registrations = store;
        settings.productVersion = productVersion;
        settings.dispatcher = dispatcher;
        settings.parker = parker;
        return settings;
    }

    void startServer(const std::function<void(ServicesServer::Settings&)>& adjust = {}) {
        if (!runtime) startCore();
        ServicesServer::Settings settings = settingsFor(socketPath());
        if (adjust) adjust(settings);
        auto made = ServicesServer::create(std::move(settings));
        ASSERT_TRUE(made) << made.error().description();
        server = std::move(*made);
    }

    Registration registration(std::vector<std::string> modules) {
        auto made = store->create(modules);
        EXPECT_TRUE(made) << made.error().description();
        return made ? *made : Registration{};
    }

    static std::string hello(const Registration& r, std::optional<std::string> module = std::nullopt) {
        JSONValue::Object members{{"type", JSONValue("hello")},
                                  {"registration", JSONValue(r.id)},
                                  {"secret", JSONValue(r.secret)},
                                  {"protocol", JSONValue(1)},
                                  {"productVersion", JSONValue(productVersion)}};
        if (module) members["module"] = JSONValue(*module);
        return *JSONValue(std::move(members)).sortedJSONData();
    }
    static std::string welcomeLine() { return R"({"productVersion":"1.4.0","protocol":1,"type":"welcome"})"; }

    // A client past the hand-shake.
    HookSocketClient welcomed(const Registration& r, std::optional<std::string> module = std::nullopt) {
        auto client = HookSocketClient::unixSocket(socketPath());
        EXPECT_TRUE(client.connected());
        client.writeLine(hello(r, std::move(module)));
        EXPECT_EQ(client.readLine(), welcomeLine());
        return client;
    }

    static std::string request(const JSONValue& id, const std::string& method, JSONValue::Object params = {}) {
        JSONValue::Object members{{"jsonrpc", JSONValue("2.0")},
                                  {"id", id},
                                  {"method", JSONValue(method)},
                                  {"params", JSONValue(std::move(params))}};
        return *JSONValue(std::move(members)).sortedJSONData();
    }

    // The core's record of its calls.
    JSONValue history() {
        auto text = runtime->callSynchronized("history", "[]");
        EXPECT_TRUE(text);
        return text ? *JSONValue::decode(*text) : JSONValue();
    }
    // The history's entries of one kind ("wake", "closeConnection", ...) as their key or connection.
    std::vector<std::string> historyOf(const std::string& call) {
        std::vector<std::string> out;
        JSONValue all = history();
        for (const JSONValue& entry : *all.arrayValue()) {
            if (entry.member("call")->stringValue() != call) continue;
            const JSONValue* detail = entry.member(call == "wake" ? "key" : call == "dispatch" ? "method" : "connection");
            out.emplace_back(detail && detail->stringValue() ? *detail->stringValue() : "");
        }
        return out;
    }

    std::vector<std::string> logged() {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    TempFolder temp{"vzs"};
    ManualParkerTimers timers;
    std::shared_ptr<CoreRuntime> runtime;
    std::shared_ptr<RegistrationStore> store;
    std::shared_ptr<CallParker> parker;
    std::shared_ptr<CoreDispatcher> dispatcher;
    std::shared_ptr<ServicesServer> server;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

}  // namespace vazadar::testing
