#include "VazadarServiceHost/Runtime/HostObject.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "VazadarServiceHost/Runtime/CoreRuntimeError.hpp"
#include "VazadarServiceHost/Runtime/ScriptRoot.hpp"
#include "VazadarServiceHost/Runtime/ScriptString.hpp"
#include "VazadarServiceHost/Runtime/ScriptValues.hpp"

namespace vazadar {

using namespace ScriptValues;

struct HostObject::Call {
    JSContextRef ctx;
    size_t argumentCount;
    const JSValueRef* arguments;
    JSValueRef* exception;

    JSValueRef argument(size_t i) const { return i < argumentCount ? arguments[i] : JSValueMakeUndefined(ctx); }
    JSValueRef undefined() const { return JSValueMakeUndefined(ctx); }
    JSValueRef null() const { return JSValueMakeNull(ctx); }
};

namespace {

constexpr double twoTo63 = 9223372036854775808.0;

// A finite whole number from 0 to 2^63 - 1.
std::optional<int64_t> wholeIndex(double value) {
    if (!std::isfinite(value) || value < 0 || value >= twoTo63 || std::trunc(value) != value) return std::nullopt;
    return static_cast<int64_t>(value);
}

JSObjectRef statObject(JSContextRef ctx, const FileStat& stat) {
    JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
    ScriptRoot root(ctx, object);
    setProperty(ctx, object, "kind", ScriptString::makeValue(ctx, toString(stat.kind)));
    setProperty(ctx, object, "size", number(ctx, stat.size));
    setProperty(ctx, object, "mtimeMs", JSValueMakeNumber(ctx, stat.mtimeMs));
    setProperty(ctx, object, "dev", number(ctx, stat.dev));
    setProperty(ctx, object, "ino", number(ctx, stat.ino));
    setProperty(ctx, object, "dataless", JSValueMakeBoolean(ctx, stat.dataless));
    return object;
}

JSObjectRef entriesArray(JSContextRef ctx, const std::vector<DirEntry>& entries) {
    JSObjectRef array = JSObjectMakeArray(ctx, 0, nullptr, nullptr);
    ScriptRoot root(ctx, array);
    for (size_t i = 0; i < entries.size(); ++i) {
        JSObjectRef entry = JSObjectMake(ctx, nullptr, nullptr);
        JSObjectSetPropertyAtIndex(ctx, array, static_cast<unsigned>(i), entry, nullptr);
        setProperty(ctx, entry, "name", ScriptString::makeValue(ctx, entries[i].name));
        setProperty(ctx, entry, "stat", statObject(ctx, entries[i].stat));
    }
    return array;
}

}  // namespace

template <HostObject::Method M>
JSValueRef HostObject::trampoline(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argumentCount,
                                  const JSValueRef arguments[], JSValueRef* exception) {
    auto* host = static_cast<HostObject*>(JSObjectGetPrivate(JSContextGetGlobalObject(ctx)));
    if (!host) return JSValueMakeUndefined(ctx);
    Call call{ctx, argumentCount, arguments, exception};
    return (host->*M)(call);
}

template <HostObject::Method M>
void HostObject::addFunction(JSContextRef ctx, JSObjectRef object, const char* name) {
    ScriptString key(name);
    JSObjectRef function = JSObjectMakeFunctionWithCallback(ctx, key.get(), &trampoline<M>);
    JSObjectSetProperty(ctx, object, key.get(), function, kJSPropertyAttributeNone, nullptr);
}

void HostObject::install(JSContextRef ctx, JSObjectRef global) {
    // Attached first, so everything made below is reachable while it is built.
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    setProperty(ctx, global, "__VazadarHost", host);
    auto member = [&](const char* name) {
        JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
        setProperty(ctx, host, name, object);
        return object;
    };
    JSObjectRef sql = member("sql");
    addFunction<&HostObject::sqlExec>(ctx, sql, "exec");
    addFunction<&HostObject::sqlAll>(ctx, sql, "all");
    addFunction<&HostObject::sqlRun>(ctx, sql, "run");
    addFunction<&HostObject::sqlTx>(ctx, sql, "tx");
    JSObjectRef index = member("index");
    addFunction<&HostObject::indexExec>(ctx, index, "exec");
    addFunction<&HostObject::indexAll>(ctx, index, "all");
    addFunction<&HostObject::indexRun>(ctx, index, "run");
    addFunction<&HostObject::indexTx>(ctx, index, "tx");
    JSObjectRef clock = member("clock");
    addFunction<&HostObject::wallMs>(ctx, clock, "wallMs");
    addFunction<&HostObject::monoMs>(ctx, clock, "monoMs");
    JSObjectRef crypto = member("crypto");
    addFunction<&HostObject::sha256Hex>(ctx, crypto, "sha256Hex");
    addFunction<&HostObject::sha256HexB64>(ctx, crypto, "sha256HexB64");
    addFunction<&HostObject::verifyEd25519>(ctx, crypto, "verifyEd25519");
    addFunction<&HostObject::randomIdB64url>(ctx, crypto, "randomIdB64url");
    JSObjectRef fs = member("fs");
    addFunction<&HostObject::lstat>(ctx, fs, "lstat");
    addFunction<&HostObject::realpath>(ctx, fs, "realpath");
    addFunction<&HostObject::readTextRange>(ctx, fs, "readTextRange");
    addFunction<&HostObject::listDir>(ctx, fs, "listDir");
    addFunction<&HostObject::listDirOpen>(ctx, fs, "listDirOpen");
    addFunction<&HostObject::listDirNext>(ctx, fs, "listDirNext");
    addFunction<&HostObject::listDirClose>(ctx, fs, "listDirClose");
    addFunction<&HostObject::freeBytes>(ctx, fs, "freeBytes");
}

std::string HostObject::exceptionText(JSContextRef ctx, JSValueRef exception) {
    if (!exception) return "unknown JavaScript exception";
    JSValueRef nested = nullptr;
    auto text = ScriptString::convert(ctx, exception, &nested);
    if (!text || nested) return "unknown JavaScript exception";
    return *text;
}

void HostObject::recordException(JSContextRef ctx, JSValueRef exception) {
    services_.errors.recordException(exceptionText(ctx, exception));
}

JSValueRef HostObject::fail(Call& call, const std::string& message, JSValueRef placeholder) {
    services_.errors.record(message);
    JSValueRef argument = ScriptString::makeValue(call.ctx, message);
    *call.exception = JSObjectMakeError(call.ctx, 1, &argument, nullptr);
    return placeholder;
}

std::string HostObject::text(Call& call, size_t index) {
    JSValueRef exception = nullptr;
    auto converted = ScriptString::convert(call.ctx, call.argument(index), &exception);
    if (exception) recordException(call.ctx, exception);
    return converted.value_or(std::string());
}

double HostObject::number(Call& call, size_t index) {
    JSValueRef exception = nullptr;
    const double value = JSValueToNumber(call.ctx, call.argument(index), &exception);
    if (exception) {
        recordException(call.ctx, exception);
        return std::nan("");
    }
    return value;
}

// The parameter list of `all` and `run`: nothing for an absent value, else an array's
// elements as host values. The error is the message to fail with.
std::expected<std::optional<std::vector<HostValue>>, std::string> HostObject::parameters(Call& call, JSValueRef value) {
    JSContextRef ctx = call.ctx;
    auto unsupported = [&](JSValueRef item) {
        return std::unexpected(CoreRuntimeError::of(CoreRuntimeError::Kind::unsupportedParameter, typeName(ctx, item)).description());
    };
    if (isAbsent(ctx, value)) return std::nullopt;
    if (!JSValueIsArray(ctx, value)) return unsupported(value);
    auto* array = const_cast<JSObjectRef>(value);
    JSValueRef exception = nullptr;
    const double length = JSValueToNumber(ctx, property(ctx, array, "length", &exception), &exception);
    std::vector<HostValue> values;
    for (unsigned i = 0; i < static_cast<unsigned>(length) && !exception; ++i) {
        JSValueRef element = JSObjectGetPropertyAtIndex(ctx, array, i, &exception);
        if (exception) break;
        switch (JSValueGetType(ctx, element)) {
        case kJSTypeString:
            values.push_back(HostValue::text(ScriptString::convert(ctx, element, &exception).value_or(std::string())));
            break;
        case kJSTypeNumber: values.push_back(HostValue::real(JSValueToNumber(ctx, element, &exception))); break;
        case kJSTypeBoolean: values.push_back(HostValue::integer(JSValueToBoolean(ctx, element) ? 1 : 0)); break;
        case kJSTypeUndefined:
        case kJSTypeNull: values.push_back(HostValue::null()); break;
        default: return unsupported(element);
        }
    }
    if (exception) return std::unexpected(exceptionText(ctx, exception));
    return values;
}

JSValueRef HostObject::exec(Call& call, SQLiteHost& db) {
    auto done = db.exec(text(call, 0));
    if (!done) return fail(call, done.error().description(), call.undefined());
    return call.undefined();
}

JSValueRef HostObject::all(Call& call, SQLiteHost& db) {
    const std::string sql = text(call, 0);
    auto bound = parameters(call, call.argument(1));
    auto empty = [&] { return JSObjectMakeArray(call.ctx, 0, nullptr, nullptr); };
    if (!bound) return fail(call, bound.error(), empty());
    auto rows = db.all(sql, *bound);
    if (!rows) return fail(call, rows.error().description(), empty());
    JSObjectRef array = empty();
    ScriptRoot root(call.ctx, array);
    std::vector<std::pair<std::string, ScriptString>> names;  // column names, made once
    for (size_t r = 0; r < rows->size(); ++r) {
        const HostRow& row = (*rows)[r];
        JSObjectRef object = JSObjectMake(call.ctx, nullptr, nullptr);
        JSObjectSetPropertyAtIndex(call.ctx, array, static_cast<unsigned>(r), object, nullptr);
        for (size_t c = 0; c < row.size(); ++c) {
            if (c >= names.size()) names.emplace_back(row[c].first, ScriptString(row[c].first));
            if (names[c].first != row[c].first) names[c] = {row[c].first, ScriptString(row[c].first)};
            JSObjectSetProperty(call.ctx, object, names[c].second.get(), fromHostValue(call.ctx, row[c].second),
                                kJSPropertyAttributeNone, nullptr);
        }
    }
    return array;
}

JSValueRef HostObject::run(Call& call, SQLiteHost& db) {
    const std::string sql = text(call, 0);
    auto result = [&](int64_t changes) {
        JSObjectRef object = JSObjectMake(call.ctx, nullptr, nullptr);
        setProperty(call.ctx, object, "changes", ScriptValues::number(call.ctx, changes));
        return object;
    };
    auto bound = parameters(call, call.argument(1));
    if (!bound) return fail(call, bound.error(), result(-1));
    auto changes = db.run(sql, *bound);
    if (!changes) return fail(call, changes.error().description(), result(-1));
    return result(*changes);
}

JSValueRef HostObject::tx(Call& call, SQLiteHost& db) {
    JSObjectRef body = asFunction(call.ctx, call.argument(0));
    JSValueRef copied = nullptr;
    auto outcome = db.transaction<bool>([&]() -> std::expected<bool, SQLiteError> {
        const uint64_t before = services_.errors.generation();
        JSValueRef exception = nullptr;
        JSValueRef value = body ? JSObjectCallAsFunction(call.ctx, body, nullptr, 0, nullptr, &exception) : nullptr;
        ScriptRoot root(call.ctx, value);
        if (exception) recordException(call.ctx, exception);
        if (value && !exception) {
            copied = plainCopy(call.ctx, value, &exception);
            if (exception) recordException(call.ctx, exception);
        }
        if (!value || exception || services_.errors.generation() != before)
            return std::unexpected(SQLiteError::txBodyThrew());
        return true;
    });
    if (!outcome) return fail(call, outcome.error().description(), call.undefined());
    return copied ? copied : call.undefined();
}

JSValueRef HostObject::wallMs(Call& call) { return JSValueMakeNumber(call.ctx, services_.clock.wallMs()); }

JSValueRef HostObject::monoMs(Call& call) { return JSValueMakeNumber(call.ctx, services_.clock.monoMs()); }

JSValueRef HostObject::sha256Hex(Call& call) {
    return ScriptString::makeValue(call.ctx, services_.crypto.sha256Hex(text(call, 0)));
}

JSValueRef HostObject::sha256HexB64(Call& call) {
    return ScriptString::makeValue(call.ctx, services_.crypto.sha256HexB64(text(call, 0)));
}

JSValueRef HostObject::verifyEd25519(Call& call) {
    const std::string key = text(call, 0);
    const std::string message = text(call, 1);
    const std::string signature = text(call, 2);
    return JSValueMakeBoolean(call.ctx, services_.crypto.verifyEd25519(key, message, signature));
}

JSValueRef HostObject::randomIdB64url(Call& call) {
    const double count = number(call, 0);
    int64_t bytes = 0;
    if (count > 0)  // NaN is not; infinity is drawn at the cap
        bytes = count >= static_cast<double>(CryptoHost::randomIdMaxBytes) ? CryptoHost::randomIdMaxBytes
                                                                          : static_cast<int64_t>(count);
    return ScriptString::makeValue(call.ctx, services_.crypto.randomIdB64url(bytes));
}

JSValueRef HostObject::lstat(Call& call) {
    auto stat = services_.files.lstat(text(call, 0));
    if (!stat) return fail(call, stat.error().description(), call.null());
    return *stat ? statObject(call.ctx, **stat) : call.null();
}

JSValueRef HostObject::realpath(Call& call) {
    auto resolved = services_.files.realpath(text(call, 0));
    if (!resolved) return fail(call, resolved.error().description(), call.null());
    return *resolved ? ScriptString::makeValue(call.ctx, **resolved) : call.null();
}

JSValueRef HostObject::readTextRange(Call& call) {
    const std::string path = text(call, 0);
    const double offset = number(call, 1);
    const double maxBytes = number(call, 2);
    auto inRange = [](double value) { return std::isfinite(value) && value >= 0 && value < twoTo63; };
    const ReadTextOutcome outcome =
        inRange(offset) && inRange(maxBytes)
            ? services_.files.readTextRange(path, static_cast<int64_t>(offset), static_cast<int64_t>(maxBytes))
            : ReadTextOutcome::failed(ReadTextError::unreadable);
    JSObjectRef object = JSObjectMake(call.ctx, nullptr, nullptr);
    ScriptRoot root(call.ctx, object);
    if (outcome.error) {
        setProperty(call.ctx, object, "error", ScriptString::makeValue(call.ctx, toString(*outcome.error)));
    } else {
        setProperty(call.ctx, object, "text", ScriptString::makeValue(call.ctx, outcome.text));
        setProperty(call.ctx, object, "eof", JSValueMakeBoolean(call.ctx, outcome.eof));
    }
    return object;
}

JSValueRef HostObject::listDir(Call& call) {
    auto entries = services_.files.listDir(text(call, 0));
    if (!entries) return fail(call, entries.error().description(), call.null());
    return entriesArray(call.ctx, *entries);
}

JSValueRef HostObject::listDirOpen(Call& call) {
    auto cursor = services_.files.listDirOpen(text(call, 0));
    if (!cursor) return fail(call, cursor.error().description(), ScriptValues::number(call.ctx, -1));
    return ScriptValues::number(call.ctx, *cursor);
}

JSValueRef HostObject::listDirNext(Call& call) {
    const auto cursor = wholeIndex(number(call, 0));
    const auto maxEntries = wholeIndex(number(call, 1));
    if (!cursor || !maxEntries || *maxEntries < 1 || *maxEntries > FileHost::maxBatchEntries) return call.null();
    auto batch = services_.files.listDirNext(*cursor, *maxEntries);
    if (!batch) return fail(call, batch.error().description(), call.null());
    JSObjectRef object = JSObjectMake(call.ctx, nullptr, nullptr);
    ScriptRoot root(call.ctx, object);
    setProperty(call.ctx, object, "entries", entriesArray(call.ctx, batch->entries));
    setProperty(call.ctx, object, "done", JSValueMakeBoolean(call.ctx, batch->done));
    return object;
}

JSValueRef HostObject::listDirClose(Call& call) {
    if (const auto cursor = wholeIndex(number(call, 0))) services_.files.listDirClose(*cursor);
    return call.undefined();
}

JSValueRef HostObject::freeBytes(Call& call) {
    auto bytes = services_.files.freeBytes(text(call, 0));
    if (!bytes) return fail(call, bytes.error().description(), ScriptValues::number(call.ctx, 0));
    return ScriptValues::number(call.ctx, *bytes);
}

}  // namespace vazadar
