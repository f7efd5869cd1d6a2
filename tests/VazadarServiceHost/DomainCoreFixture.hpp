#pragma once
// The domain core script as the stage holds it, in the real runtime behind the real dispatcher
// and host follow-ups, with a wall clock the test sets. A short test appendix (evaluated in the
// same script) lets the test add attention requests the way the areas will.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"
#include "VazadarServiceHost/Dispatch/HostFollowUps.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

namespace fs = std::filesystem;

inline constexpr const char* testAppendix = R"JS(
globalThis.VazadarCore.test = {
  addAttention(kind, body, expiresMs) { return attention.add(kind, body, { expiresMs: expiresMs === null ? undefined : expiresMs }); },
};
)JS";

inline const AuthenticatedPeer app{"reg_app", {"native"}, "c1", std::nullopt};

class DomainCoreTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void start() {
        dispatcher.reset();
        runtime.reset();
        testing::writeFile(temp / "vazadar-core.js", testing::readFile(VAZADAR_CORE_SCRIPT) + testAppendix);
        CoreRuntime::Options options;
        options.clocks = ClockHost([this] { return wall.load(); }, [this] { return monoClock ? monoClock() : wall.load(); });
        auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db", std::move(options));
        ASSERT_TRUE(made) << CoreRuntime::describe(made.error());
        runtime = std::move(*made);
        auto opened = RegistrationStore::open(temp / "registrations");
        ASSERT_TRUE(opened);
        store = std::make_shared<RegistrationStore>(std::move(*opened));
        dispatcher = std::make_shared<CoreDispatcher>(runtime, store, home().string(), "1.4.0", nullptr);
        HostFollowUps::install(*dispatcher, store);
        ASSERT_TRUE(dispatcher->applyConfig());
    }
    // The reply to one request, decoded; null when there is none.
    JSONValue call(const std::string& method, const std::string& params = "{}", const AuthenticatedPeer& peer = app) {
        const std::string line = R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":)" + params + "}";
        const DispatchOutcome outcome = dispatcher->dispatch(line, peer);
        const auto* reply = outcome.as<DispatchOutcome::Reply>();
        if (!reply) {
            ADD_FAILURE() << method << ": not a plain reply";
            return JSONValue();
        }
        if (reply->text.empty()) return JSONValue();
        auto decoded = JSONValue::decode(reply->text);
        EXPECT_TRUE(decoded) << reply->text;
        return decoded ? *decoded : JSONValue();
    }
    JSONValue result(const std::string& method, const std::string& params = "{}", const AuthenticatedPeer& peer = app) {
        JSONValue answer = call(method, params, peer);
        const JSONValue* value = answer.member("result");
        EXPECT_TRUE(value) << method << " " << *answer.sortedJSONData();
        return value ? *value : JSONValue();
    }
    // The error's code and its data.code, e.g. "-32000 CONFLICT".
    std::string failure(const std::string& method, const std::string& params = "{}", const AuthenticatedPeer& peer = app) {
        JSONValue answer = call(method, params, peer);
        const JSONValue* error = answer.member("error");
        if (!error) return "no error: " + *answer.sortedJSONData();
        std::string text = std::to_string(*error->member("code")->intValue());
        if (const JSONValue* data = error->member("data")) text += " " + std::string(*data->member("code")->stringValue());
        return text;
    }
    static JSONValue json(const std::string& text) { return *JSONValue::decode(text); }
    // The text at a path of members (a non-text value as its JSON), or "<missing name>".
    static std::string textAt(const JSONValue& value, std::initializer_list<const char*> path) {
        const JSONValue* at = &value;
        for (const char* name : path) {
            at = at->member(name);
            if (!at) return "<missing " + std::string(name) + ">";
        }
        return at->stringValue() ? std::string(*at->stringValue()) : *at->sortedJSONData();
    }
    // A tool's answer: the decoded JSON of its text, with "isError" added when it is set.
    JSONValue tool(const AuthenticatedPeer& peer, const std::string& name, const std::string& arguments = "{}") {
        JSONValue answer = result("tools/call", R"({"name":")" + name + R"(","arguments":)" + arguments + "}", peer);
        const JSONValue* content = answer.member("content");
        if (!content || !content->arrayValue() || content->arrayValue()->empty()) return JSONValue();
        auto decoded = JSONValue::decode(std::string(*content->arrayValue()->front().member("text")->stringValue()));
        if (!decoded) return JSONValue();
        JSONValue value = *decoded;
        if (answer.member("isError") && answer.member("isError")->boolValue() == true && value.objectValue()) {
            auto members = *value.objectValue();
            members["isError"] = JSONValue(true);
            value = JSONValue(std::move(members));
        }
        return value;
    }
    // The code of a tool's error ("FORBIDDEN"), or "no error".
    std::string toolFailure(const AuthenticatedPeer& peer, const std::string& name, const std::string& arguments = "{}") {
        JSONValue value = tool(peer, name, arguments);
        const JSONValue* error = value.member("error");
        return error && error->member("code") ? std::string(*error->member("code")->stringValue()) : "no error: " + *value.sortedJSONData();
    }
    fs::path home() const { return temp / "home"; }
    static std::vector<std::string> names(const JSONValue& list, const char* member) {
        std::vector<std::string> out;
        for (const auto& entry : *list.arrayValue()) out.emplace_back(*entry.member(member)->stringValue());
        return out;
    }
    AuthenticatedPeer mcp(const std::string& module, const std::string& connection = "c9") {
        JSONValue made = result("registrations.create", R"({"modules":[")" + module + R"("]})");
        const std::string id(*made.member("registration")->member("registrationId")->stringValue());
        return AuthenticatedPeer{id, {module}, connection, module};
    }

    testing::TempFolder temp{"vzc"};
    std::atomic<double> wall{1.7e12};
    // The monotonic clock, when a test moves it apart from the wall clock.
    std::function<double()> monoClock;
    std::shared_ptr<CoreRuntime> runtime;
    std::shared_ptr<RegistrationStore> store;
    std::shared_ptr<CoreDispatcher> dispatcher;
};

}  // namespace vazadar::testing
