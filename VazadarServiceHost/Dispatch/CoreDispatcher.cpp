#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchLauncher.hpp"

namespace vazadar {

namespace {

// Older MCP protocol versions the core answers as its own.
bool isMappedMCPVersion(std::string_view version) { return version == "2025-06-18" || version == "2025-11-25"; }

// A copy of `object` with `key` set to `value` (containers are shared, never changed).
JSONValue replacing(const JSONValue& object, const std::string& key, JSONValue value) {
    JSONValue::Object members = *object.objectValue();
    members[key] = std::move(value);
    return JSONValue(std::move(members));
}

// The deadline truncated toward zero, held within the integer range.
int64_t deadlineMilliseconds(double value) {
    if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

// True when `value` is an object of Booleans only.
bool isObjectOfBooleans(const JSONValue* value) {
    const JSONValue::Object* members = value ? value->objectValue() : nullptr;
    if (!members) return false;
    return std::all_of(members->begin(), members->end(), [](const auto& member) { return member.second.boolValue().has_value(); });
}

// The texts of a JSON array of texts; any other form is an empty list.
std::vector<std::string> textList(const JSONValue& value) {
    std::vector<std::string> texts;
    const JSONValue::Array* array = value.arrayValue();
    if (!array) return texts;
    for (const JSONValue& element : *array) {
        auto text = element.stringValue();
        if (!text) return {};
        texts.emplace_back(*text);
    }
    return texts;
}

}  // namespace

CoreDispatcher::CoreDispatcher(std::shared_ptr<CoreRuntime> runtime, std::shared_ptr<const RegistrationStore> registrations,
                               std::string homeDirectory, std::string productVersion, Log log)
    : log_(std::move(log)), runtime_(std::move(runtime)), registrations_(std::move(registrations)) {
    config_ = JSONValue::Object{{"ownerDeveloperMode", JSONValue(false)},
                                {"allowUncertifiedSpawn", JSONValue(false)},
                                {"productVersion", JSONValue(std::move(productVersion))},
                                {"homeDir", JSONValue(std::move(homeDirectory))}};
}

std::string CoreDispatcher::objectName(const std::string& key) {
    const size_t hash = key.rfind('#');
    return hash == std::string::npos ? key : key.substr(0, hash);
}

void CoreDispatcher::forgetParkedObjectKey(const std::string& key) {
    auto found = parkedByObject_.find(objectName(key));
    if (found == parkedByObject_.end()) return;
    found->second.erase(key);
    if (found->second.empty()) parkedByObject_.erase(found);
}

std::optional<std::string> CoreDispatcher::applyConfig() {
    auto arguments = jsonArrayText({JSONValue(config_)});
    if (!arguments) {
        if (log_) log_("configureService failed: " + arguments.error().description);
        return std::nullopt;
    }
    auto called = runtime_->callSynchronized("service.configureService", *arguments);
    if (!called) {
        if (log_) log_("configureService failed: " + called.error().description());
        return std::nullopt;
    }
    return std::move(*called);
}

void CoreDispatcher::signalSpawnReadiness() {
    auto called = runtime_->call("service.spawnSupervisor", R"(["dispatch_ready",{}])", [this](const std::string& text) {
        auto reply = jsonObject(text);
        const JSONValue* ok = reply ? reply->member("ok") : nullptr;
        if (ok && ok->boolValue() == true && spawnDriver_) spawnDriver_->requestLaunch();
    });
    if (!called && log_) log_("Spawn dispatch readiness refused: " + called.error().description());
}

std::string CoreDispatcher::answerConfigure(const JSONValue* id) {
    auto applied = applyConfig();
    if (!applied) return jsonRPCErrorLine(id, "configureService failed");
    auto value = JSONValue::decode(*applied);
    if (!value) return jsonRPCErrorLine(id, "configureService failed");
    JSONValue::Object answer{{"jsonrpc", JSONValue("2.0")}, {"id", id ? *id : JSONValue()}, {"result", *value}};
    auto text = jsonObjectText(answer);
    if (!text) return jsonRPCErrorLine(id, "unencodable configure reply");
    const JSONValue* facts = value->objectValue() ? value->member("facts") : nullptr;
    const JSONValue* toggles = facts && facts->objectValue() ? facts->member("toggles") : nullptr;
    if (isObjectOfBooleans(toggles) && toggles->member("spawn") && toggles->member("spawn")->boolValue() == true)
        signalSpawnReadiness();
    return std::move(*text);
}

DispatchOutcome CoreDispatcher::dispatch(const std::string& line, const AuthenticatedPeer& peer) {
    auto parsed = jsonObject(line);
    if (!parsed) return DispatchOutcome::reply(jsonRPCErrorLine(nullptr, "request is not a JSON object"));
    JSONValue request = std::move(*parsed);
    const JSONValue* id = request.member("id");
    if (peer.isNative()) {
        const JSONValue* method = request.member("method");
        if (method && method->stringValue() == "service.configure") return DispatchOutcome::reply(answerConfigure(id));
    }

    // Older MCP clients keep working: the core sees its own version, the client its.
    std::optional<std::string> mappedVersion;
    if (!peer.isNative()) {
        const JSONValue* method = request.member("method");
        const JSONValue* params = request.member("params");
        const JSONValue* version = params ? params->member("protocolVersion") : nullptr;
        auto versionText = version ? version->stringValue() : std::nullopt;
        if (method && method->stringValue() == "initialize" && params && params->objectValue() && versionText &&
            isMappedMCPVersion(*versionText)) {
            mappedVersion = std::string(*versionText);
            request = replacing(request, "params", replacing(*params, "protocolVersion", JSONValue(coreMCPProtocolVersion)));
            id = request.member("id");
        }
    }

    auto arguments = jsonArrayText({peer.jsonObject(), request});
    if (!arguments) return DispatchOutcome::reply(jsonRPCErrorLine(id, arguments.error().description));
    auto called = runtime_->callSynchronized("dispatch", *arguments);
    if (!called) return DispatchOutcome::reply(jsonRPCErrorLine(id, called.error().description()));
    std::string text = std::move(*called);
    if (text == "null") return DispatchOutcome::reply({});

    if (mappedVersion) {
        auto reply = jsonObject(text);
        const JSONValue* result = reply ? reply->member("result") : nullptr;
        const JSONValue* version = result && result->objectValue() ? result->member("protocolVersion") : nullptr;
        if (version && version->stringValue() == coreMCPProtocolVersion) {
            JSONValue::Object members = *reply->objectValue();
            members["result"] = replacing(*result, "protocolVersion", JSONValue(*mappedVersion));
            if (auto encoded = jsonObjectText(members)) text = std::move(*encoded);
        }
    }

    auto replyValue = jsonObject(text);
    if (!replyValue) return DispatchOutcome::reply(std::move(text));
    JSONValue::Object reply = *replyValue->objectValue();

    if (auto found = reply.find("park"); found != reply.end()) {
        const JSONValue* key = found->second.member("key");
        const JSONValue* deadline = found->second.member("deadlineMs");
        auto keyText = key ? key->stringValue() : std::nullopt;
        auto deadlineValue = deadline ? deadline->numberValue() : std::nullopt;
        if (found->second.objectValue() && keyText && deadlineValue) {
            std::string parkKey(*keyText);
            parkedByObject_[objectName(parkKey)].insert(parkKey);
            keysByConnection_[peer.connection].insert(parkKey);
            return DispatchOutcome::park(std::move(parkKey), deadlineMilliseconds(*deadlineValue));
        }
    }

    bool hadWake = false;
    std::vector<std::string> woken;
    if (auto found = reply.find("wake"); found != reply.end()) {
        hadWake = true;
        const std::vector<std::string> objects = textList(found->second);
        reply.erase(found);
        for (const std::string& object : objects) {
            auto parked = parkedByObject_.find(object);
            if (parked == parkedByObject_.end()) continue;
            woken.insert(woken.end(), parked->second.begin(), parked->second.end());
            parkedByObject_.erase(parked);
        }
    }

    bool changed = false;
    const FollowUpContext context{peer, request};
    for (const FollowUp& followUp : followUps_)
        if (followUp(context, reply)) changed = true;

    if (hadWake || changed) {
        if (auto encoded = jsonObjectText(reply)) text = std::move(*encoded);
    }
    if (woken.empty()) return DispatchOutcome::reply(std::move(text));
    std::sort(woken.begin(), woken.end());
    return DispatchOutcome::replyWaking(std::move(text), std::move(woken));
}

std::string CoreDispatcher::wake(const std::string& key) {
    if (droppedKeys_.erase(key) > 0) return {};
    for (auto it = keysByConnection_.begin(); it != keysByConnection_.end();) {
        it->second.erase(key);
        it = it->second.empty() ? keysByConnection_.erase(it) : std::next(it);
    }
    forgetParkedObjectKey(key);
    auto arguments = jsonArrayText({JSONValue(key)});
    if (!arguments) return jsonRPCErrorLine(nullptr, arguments.error().description);
    auto called = runtime_->callSynchronized("wake", *arguments);
    if (!called) return jsonRPCErrorLine(nullptr, called.error().description());
    if (*called == "null") return {};
    return std::move(*called);
}

void CoreDispatcher::connectionClosed(const AuthenticatedPeer& peer) {
    if (auto found = keysByConnection_.find(peer.connection); found != keysByConnection_.end()) {
        for (const std::string& key : found->second) {
            droppedKeys_.insert(key);
            forgetParkedObjectKey(key);
        }
        keysByConnection_.erase(found);
    }
    auto arguments = jsonArrayText({peer.jsonObject()});
    if (!arguments) {
        if (log_) log_("closeConnection failed: " + arguments.error().description);
        return;
    }
    auto called = runtime_->callSynchronized("closeConnection", *arguments);
    if (!called && log_) log_("closeConnection failed: " + called.error().description());
}

}  // namespace vazadar
