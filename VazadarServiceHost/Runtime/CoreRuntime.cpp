#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"

#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/TextSplit.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarServiceHost/Crypto/CryptoHost.hpp"
#include "VazadarServiceHost/Files/FileHost.hpp"
#include "VazadarServiceHost/Files/SystemStatSource.hpp"
#include "VazadarServiceHost/Runtime/CoreBundle.hpp"
#include "VazadarServiceHost/Runtime/HostErrorSink.hpp"
#include "VazadarServiceHost/Runtime/HostObject.hpp"
#include "VazadarServiceHost/Runtime/ScriptRoot.hpp"
#include "VazadarServiceHost/Runtime/ScriptString.hpp"
#include "VazadarServiceHost/Runtime/ScriptValues.hpp"
#include "VazadarServiceHost/SQL/SQLiteHost.hpp"

namespace vazadar {

using namespace ScriptValues;
using Kind = CoreRuntimeError::Kind;

struct CoreRuntime::State {
    std::unique_ptr<SQLiteHost> sql;
    std::unique_ptr<SQLiteHost> index;
    ClockHost clock;
    CryptoHost crypto;
    std::unique_ptr<FileHost> files;
    HostErrorSink errors;
    std::unique_ptr<HostObject> host;
    JSClassRef globalClass = nullptr;
    JSGlobalContextRef context = nullptr;  // set once the script exposed VazadarCore
};

namespace {

constexpr size_t maxScriptBytes = 64 * 1024 * 1024;

std::expected<std::string, CoreRuntimeError> readScript(const std::filesystem::path& script) {
    auto unreadable = [&](const std::string& why) {
        return std::unexpected(CoreRuntimeError::of(Kind::bundleUnreadable, script.string() + ": " + why));
    };
    auto file = RegularFile::open(script, true);
    if (!file) {
        if (file.error().step == RegularFile::OpenError::Step::notRegular) return unreadable("not a regular file");
        return unreadable(std::generic_category().message(file.error().errnoValue));
    }
    auto text = file->readAll(maxScriptBytes);
    if (!text) return unreadable(std::generic_category().message(text.error()));
    if (!unicode::isValidUTF8(*text)) return unreadable("not UTF-8 text");
    return std::move(*text);
}

// JSON.parse or JSON.stringify of the context; null when either is missing.
JSObjectRef jsonFunction(JSContextRef ctx, const char* name, JSValueRef* exception) {
    JSValueRef json = property(ctx, JSContextGetGlobalObject(ctx), "JSON", exception);
    if (*exception || !json || !JSValueIsObject(ctx, json)) return nullptr;
    JSValueRef function = property(ctx, const_cast<JSObjectRef>(json), name, exception);
    if (*exception) return nullptr;
    return asFunction(ctx, function);
}

}  // namespace

std::string CoreRuntime::describe(const StartError& error) {
    return std::visit([](const auto& e) { return e.description(); }, error);
}

CoreRuntime::CoreRuntime() : state_(std::make_unique<State>()) {}

std::expected<std::unique_ptr<CoreRuntime>, CoreRuntime::StartError> CoreRuntime::create(
    const std::filesystem::path& script, const std::filesystem::path& database, const std::filesystem::path& indexDatabase,
    Options options) {
    std::unique_ptr<CoreRuntime> runtime(new CoreRuntime());
    const std::string label =
        options.queueLabel.empty() ? std::string(kApplicationIdentifierPrefix) + ".servicehost.core" : options.queueLabel;
    runtime->queue_ = std::make_unique<SerialQueue>(label);
    State& state = *runtime->state_;
    auto sql = SQLiteHost::open(database.string(), SyncProfile::fullfsync);
    if (!sql) return std::unexpected(sql.error());
    state.sql = std::move(*sql);
    auto index = SQLiteHost::open(indexDatabase.string(), SyncProfile::fullfsync);
    if (!index) return std::unexpected(index.error());
    state.index = std::move(*index);
    state.clock = std::move(options.clocks);
    state.files = std::make_unique<FileHost>(options.statSource ? options.statSource : std::make_shared<SystemStatSource>());
    state.host = std::make_unique<HostObject>(
        HostServices{*state.sql, *state.index, state.clock, state.crypto, *state.files, state.errors});
    auto text = readScript(script);
    if (!text) return std::unexpected(text.error());
    auto installed = runtime->queue_->sync([&] { return runtime->install(*text); });
    if (!installed) return std::unexpected(installed.error());
    return runtime;
}

CoreRuntime::~CoreRuntime() {
    if (!queue_) return;
    queue_->sync([&] {
        if (state_->context) JSGlobalContextRelease(state_->context);
        state_->context = nullptr;
        if (state_->globalClass) JSClassRelease(state_->globalClass);
        state_->globalClass = nullptr;
        state_.reset();
    });
    queue_->stop();
}

std::expected<void, CoreRuntimeError> CoreRuntime::install(const std::string& scriptText) {
    VAZADAR_DCHECK_ON(queue_);
    State& state = *state_;
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "VazadarServices";
    state.globalClass = JSClassCreate(&definition);
    JSGlobalContextRef ctx = JSGlobalContextCreate(state.globalClass);
    if (!ctx) return std::unexpected(CoreRuntimeError::of(Kind::scriptFailure, "JavaScriptCore context could not be created"));
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    JSObjectSetPrivate(global, state.host.get());
    state.host->install(ctx, global);

    ScriptString source(scriptText);
    ScriptString sourceURL(CoreBundle::scriptName);
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, source.get(), nullptr, sourceURL.get(), 1, &exception);
    if (exception) state.host->recordException(ctx, exception);
    auto fail = [&](CoreRuntimeError error) {
        JSGlobalContextRelease(ctx);
        return std::unexpected(std::move(error));
    };
    if (auto first = state.errors.takeFirst()) return fail(CoreRuntimeError::of(Kind::scriptFailure, *first));
    exception = nullptr;
    if (isAbsent(ctx, property(ctx, global, "VazadarCore", &exception)) || exception)
        return fail(CoreRuntimeError::of(Kind::bundleMissingExport));
    state.context = ctx;
    return {};
}

FileHost& CoreRuntime::fileHost() { return *state_->files; }

void CoreRuntime::checkNotOnQueue() const {
#if defined(VAZADAR_DCHECKS) && VAZADAR_DCHECKS
    if (queue_->isCurrent()) {
        std::fprintf(stderr, "CoreRuntime: a synchronous core call was made from the core queue %s\n", queue_->label().c_str());
        std::abort();
    }
#endif
}

std::expected<std::string, CoreRuntimeError> CoreRuntime::callSynchronized(const std::string& name,
                                                                           const std::string& argumentsJSON) {
    checkNotOnQueue();
    return queue_->sync([&] { return call(name, argumentsJSON); });
}

std::expected<std::string, CoreRuntimeError> CoreRuntime::call(const std::string& name, const std::string& argumentsJSON) {
    VAZADAR_DCHECK_ON(queue_);
    State& state = *state_;
    if (!state.context) return std::unexpected(CoreRuntimeError::of(Kind::notInitialized));
    JSContextRef ctx = state.context;
    HostErrorSink& errors = state.errors;
    if (auto pending = errors.takeFirst()) return std::unexpected(CoreRuntimeError::of(Kind::pendingHostError, *pending));

    // The arguments, through the context's own JSON.parse.
    JSValueRef exception = nullptr;
    JSValueRef parsed = nullptr;
    if (JSObjectRef parse = jsonFunction(ctx, "parse", &exception)) {
        JSValueRef text = ScriptString::makeValue(ctx, argumentsJSON);
        parsed = JSObjectCallAsFunction(ctx, parse, nullptr, 1, &text, &exception);
    }
    if (exception) state.host->recordException(ctx, exception);
    const bool recorded = errors.takeFirst().has_value();
    if (!parsed || recorded || !JSValueIsArray(ctx, parsed))
        return std::unexpected(CoreRuntimeError::of(Kind::invalidArgumentsJSON));
    ScriptRoot keepArguments(ctx, parsed);
    auto* array = const_cast<JSObjectRef>(parsed);
    JSValueRef lengthValue = property(ctx, array, "length", &exception);
    if (exception || !lengthValue || !JSValueIsNumber(ctx, lengthValue))
        return std::unexpected(CoreRuntimeError::of(Kind::invalidArgumentsJSON));
    const auto length = static_cast<unsigned>(JSValueToNumber(ctx, lengthValue, nullptr));
    std::vector<JSValueRef> arguments;
    arguments.reserve(length);
    for (unsigned i = 0; i < length; ++i) arguments.push_back(JSObjectGetPropertyAtIndex(ctx, array, i, nullptr));

    // The function at the dotted name below VazadarCore.
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    JSValueRef current = property(ctx, global, "VazadarCore", &exception);
    if (exception || isAbsent(ctx, current)) return std::unexpected(CoreRuntimeError::of(Kind::bundleMissingExport));
    auto unknown = [&] { return std::unexpected(CoreRuntimeError::of(Kind::unknownFunction, name)); };
    for (const auto& piece : splitKeepingEmpty(name, '.')) {
        if (piece.empty() || !current || !JSValueIsObject(ctx, current)) return unknown();
        current = property(ctx, const_cast<JSObjectRef>(current), piece.c_str(), &exception);
        if (exception) return unknown();
    }
    JSObjectRef function = isAbsent(ctx, current) ? nullptr : asFunction(ctx, current);
    if (!function) return unknown();

    JSValueRef result = JSObjectCallAsFunction(ctx, function, nullptr, arguments.size(), arguments.data(), &exception);
    if (exception) state.host->recordException(ctx, exception);
    if (auto first = errors.takeFirst()) return std::unexpected(CoreRuntimeError::of(Kind::scriptFailure, *first));
    if (isAbsent(ctx, result)) return std::string("null");
    ScriptRoot keepResult(ctx, result);

    // The result, through the context's own JSON.stringify.
    JSValueRef text = nullptr;
    if (JSObjectRef stringify = jsonFunction(ctx, "stringify", &exception))
        text = JSObjectCallAsFunction(ctx, stringify, nullptr, 1, &result, &exception);
    if (exception) state.host->recordException(ctx, exception);
    if (!text || exception || !JSValueIsString(ctx, text)) {
        (void)errors.takeFirst();
        return std::unexpected(CoreRuntimeError::of(Kind::resultNotSerializable));
    }
    if (auto first = errors.takeFirst()) return std::unexpected(CoreRuntimeError::of(Kind::scriptFailure, *first));
    return ScriptString::convert(ctx, text, nullptr).value_or(std::string("null"));
}

}  // namespace vazadar
