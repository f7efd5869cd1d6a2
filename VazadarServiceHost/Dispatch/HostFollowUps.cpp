#include "VazadarServiceHost/Dispatch/HostFollowUps.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarServiceHost/Dispatch/AbortConfirmation.hpp"
#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"
#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"
#include "VazadarServiceHost/Server/AuthenticatedPeer.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchAction.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchLauncher.hpp"

namespace vazadar::HostFollowUps {

namespace fs = std::filesystem;

namespace {

using Context = CoreDispatcher::FollowUpContext;

std::optional<std::string> textOf(const JSONValue* value) {
    auto text = value ? value->stringValue() : std::nullopt;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string> memberText(const JSONValue& object, const char* name) { return textOf(object.member(name)); }

// A list of texts; nothing for any other value.
std::optional<std::vector<std::string>> textList(const JSONValue* value) {
    const JSONValue::Array* array = value ? value->arrayValue() : nullptr;
    if (!array) return std::nullopt;
    std::vector<std::string> texts;
    for (const JSONValue& element : *array) {
        auto text = element.stringValue();
        if (!text) return std::nullopt;
        texts.emplace_back(*text);
    }
    return texts;
}

bool isTrue(const JSONValue* value) { return value && value->boolValue() == true; }

std::string method(const Context& context) { return memberText(context.request, "method").value_or(""); }

// The request's "params" object, or an empty one.
JSONValue params(const Context& context) {
    const JSONValue* value = context.request.member("params");
    return value && value->objectValue() ? *value : JSONValue(JSONValue::Object{});
}

std::string secretFile(const std::string& id) { return "registrations/" + id + ".json"; }

bool registrationFollowUp(CoreDispatcher& dispatcher, const RegistrationStore& store, const Context& context,
                          JSONValue::Object& reply) {
    auto found = reply.find("result");
    if (found == reply.end() || !found->second.objectValue()) return false;
    JSONValue::Object result = *found->second.objectValue();
    const std::string name = method(context);
    auto log = [&](const std::string& line) {
        if (dispatcher.log()) dispatcher.log()(line);
    };

    if (name == "registrations.create") {
        auto registration = result.find("registration");
        if (registration == result.end()) return false;
        auto id = memberText(registration->second, "registrationId");
        auto modules = textList(registration->second.member("modules"));
        auto secret = result.find("secret") != result.end() ? textOf(&result["secret"]) : std::nullopt;
        if (!id || !modules || !secret) return false;
        if (auto written = store.write(*id, *secret, *modules, false); !written) {
            log("registration file write failed: " + written.error().description());
            reply.erase("result");
            reply["error"] = JSONValue(JSONValue::Object{{"code", JSONValue(-32050)},
                                                         {"message", JSONValue("cannot write the registration file")}});
            return true;
        }
        result.erase("secret");
        result["secretFile"] = JSONValue(secretFile(*id));
        found->second = JSONValue(std::move(result));
        return true;
    }
    if (name == "connections.apply") {
        if (!isTrue(found->second.member("ok"))) return false;
        auto registration = result.find("registration");
        if (registration == result.end() || !registration->second.objectValue()) return false;
        auto id = memberText(registration->second, "registration_id");
        auto secret = memberText(registration->second, "secret");
        auto modules = textList(registration->second.member("modules"));
        if (!id || !secret || !modules) return false;
        if (auto written = store.write(*id, *secret, *modules, false); !written) {
            log("registration file write failed: " + written.error().description());
            return false;
        }
        JSONValue::Object members = *registration->second.objectValue();
        members.erase("secret");
        members["secretFile"] = JSONValue(secretFile(*id));
        registration->second = JSONValue(std::move(members));
        found->second = JSONValue(std::move(result));
        return true;
    }
    if (name == "registrations.revoke") {
        const JSONValue* registration = found->second.member("registration");
        auto id = registration ? memberText(*registration, "registrationId") : std::nullopt;
        if (!id) return false;
        auto stored = store.lookup(*id);
        if (!stored) return false;
        if (auto written = store.write(stored->id, stored->secret, stored->modules, true); !written)
            log("registration file revoke failed: " + written.error().description());
    }
    return false;
}

void discardRunFolders(CoreDispatcher& dispatcher, const JSONValue& result) {
    auto entries = textList(result.member("remove_roots"));
    if (!entries || entries->empty()) return;
    auto log = [&](const std::string& line) {
        if (dispatcher.log()) dispatcher.log()(line);
    };
    if (!dispatcher.runRoot()) {
        log("discard: no run root configured; left " + std::to_string(entries->size()) + " root(s) in place");
        return;
    }
    auto realRoot = resolvedRealPath(dispatcher.runRoot()->c_str());
    const fs::path root = realRoot ? fs::path(*realRoot) : dispatcher.runRoot()->lexically_normal();
    const std::string prefix = root.string() + "/";
    for (const std::string& entry : *entries) {
        // Relative entries are taken against the current folder; a NUL would cut the path short.
        std::error_code ec;
        const fs::path absolute = entry.find('\0') == std::string::npos ? fs::absolute(fs::path(entry), ec) : fs::path();
        auto resolved = absolute.empty() || ec ? std::expected<std::string, int>(std::unexpected(EINVAL))
                                               : resolvedRealPath(absolute.c_str());
        auto status = resolved ? EntryStatus::of(resolved->c_str(), false) : std::unexpected(0);
        if (!resolved || !resolved->starts_with(prefix) || resolved->size() <= prefix.size() || !status ||
            status->kind != EntryStatus::Kind::directory) {
            log("discard: refused to remove " + entry + " (outside the run root or not a directory)");
            continue;
        }
        // The resolved path is removed, walked below the run root without following a link,
        // so a link swapped in after the check cannot lead outside it.
        const fs::path relative = fs::path(*resolved).lexically_relative(root);
        if (auto removed = removeFolderTreeBeneath(root, relative); !removed)
            log("discard: " + entry + ": " + std::error_code(removed.error(), std::generic_category()).message());
    }
}

void spawnFollowUp(CoreDispatcher& dispatcher, const Context& context, const JSONValue& result) {
    const std::shared_ptr<SpawnDispatchLauncher>& driver = dispatcher.spawnDriver();
    if (!driver) return;
    const std::string name = method(context);
    const JSONValue request = params(context);
    if ((name == "spawn.decide" || name == "spawn.retry") && memberText(result, "state") == "queued") {
        dispatcher.signalSpawnReadiness();
        return;
    }
    if (name == "features.set_enabled" && memberText(result, "feature_key") == "spawn" && isTrue(result.member("toggle"))) {
        dispatcher.signalSpawnReadiness();
        return;
    }
    if (name == "spawn.cancel") {
        const JSONValue* actionValue = result.member("dispatch_action");
        auto action = actionValue ? SpawnDispatchAction::decode(*actionValue) : std::nullopt;
        auto runId = memberText(request, "run_id");
        if (action && runId && *runId == action->runId) {
            auto attemptId = memberText(request, "attempt_id");
            if (action->operation == "abort" && (!attemptId || *attemptId == action->attemptId))
                driver->abortLiveRun(*action, dispatcher.runtime());
            return;
        }
    }
    if (name == "features.cancel_accepted_work" && memberText(result, "feature_key") == "spawn") {
        const JSONValue* actions = result.member("dispatch_actions");
        const JSONValue::Array* list = actions ? actions->arrayValue() : nullptr;
        bool objects = list != nullptr;
        if (list)
            for (const JSONValue& element : *list) objects = objects && element.objectValue() != nullptr;
        if (objects) {
            for (const JSONValue& element : *list) {
                auto action = SpawnDispatchAction::decode(element);
                if (action && action->operation == "abort") driver->abortLiveRun(*action, dispatcher.runtime());
            }
            return;
        }
    }
    if (name == "spawn.apply") {
        auto applyId = memberText(result, "apply_id");
        const JSONValue* next = result.member("next");
        if (applyId && next && next->objectValue()) driver->applySteps(*applyId, *next);
    }
}

void botAbortFollowUp(CoreDispatcher& dispatcher, const Context& context, const JSONValue::Object& reply) {
    if (method(context) != "tools/call") return;
    const JSONValue request = params(context);
    if (memberText(request, "name") != "bot_abort") return;
    const JSONValue* arguments = request.member("arguments");
    // The tool catalogue names the run "run"; "run_id" is read as well.
    auto runId = arguments && arguments->objectValue() ? memberText(*arguments, "run_id") : std::nullopt;
    if (!runId && arguments && arguments->objectValue()) runId = memberText(*arguments, "run");
    if (!runId) return;
    auto found = reply.find("result");
    const JSONValue result = found != reply.end() ? found->second : JSONValue();
    if (!confirmedAbortRunId(result, *runId)) return;
    const JSONValue::Array* content = result.member("content") ? result.member("content")->arrayValue() : nullptr;
    if (!content || content->empty()) return;
    auto text = memberText(content->front(), "text");
    auto object = text ? jsonObject(*text) : std::nullopt;
    const JSONValue* actionValue = object ? object->member("dispatch_action") : nullptr;
    auto action = actionValue ? SpawnDispatchAction::decode(*actionValue) : std::nullopt;
    if (!action || action->runId != *runId || action->operation != "abort" || !dispatcher.spawnDriver()) return;
    dispatcher.spawnDriver()->abortLiveRun(*action, dispatcher.runtime());
}

}  // namespace

void install(CoreDispatcher& dispatcher, std::shared_ptr<const RegistrationStore> registrations) {
    dispatcher.addFollowUp([&dispatcher, registrations](const Context& context, JSONValue::Object& reply) {
        const bool hasError = reply.contains("error");
        if (!context.peer.isNative()) {
            if (!hasError) botAbortFollowUp(dispatcher, context, reply);
            return false;
        }
        const bool changed = registrations && registrationFollowUp(dispatcher, *registrations, context, reply);
        auto found = reply.find("result");
        if (hasError || found == reply.end()) return changed;
        const JSONValue result = found->second;
        const std::string name = method(context);
        if ((name == "memory.add_source" || name == "memory.resume_source" || name == "memory.rescan_source") &&
            dispatcher.onIndexWork())
            dispatcher.onIndexWork()();
        if (name == "spawn.discard" && result.objectValue()) discardRunFolders(dispatcher, result);
        spawnFollowUp(dispatcher, context, result);
        return changed;
    });
}

}  // namespace vazadar::HostFollowUps
