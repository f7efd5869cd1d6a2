#include "VazadarServiceHost/Runtime/ScriptValues.hpp"

#include <map>
#include <vector>

#include "VazadarServiceHost/Runtime/ScriptRoot.hpp"
#include "VazadarServiceHost/Runtime/ScriptString.hpp"

namespace vazadar::ScriptValues {

JSValueRef property(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef* exception) {
    ScriptString key(name);
    return JSObjectGetProperty(ctx, object, key.get(), exception);
}

void setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value) {
    ScriptString key(name);
    JSObjectSetProperty(ctx, object, key.get(), value, kJSPropertyAttributeNone, nullptr);
}

JSObjectRef asFunction(JSContextRef ctx, JSValueRef value) {
    if (!value || !JSValueIsObject(ctx, value)) return nullptr;
    auto* object = const_cast<JSObjectRef>(value);
    return JSObjectIsFunction(ctx, object) ? object : nullptr;
}

bool isAbsent(JSContextRef ctx, JSValueRef value) {
    return !value || JSValueIsUndefined(ctx, value) || JSValueIsNull(ctx, value);
}

std::string typeName(JSContextRef ctx, JSValueRef value) {
    switch (JSValueGetType(ctx, value)) {
    case kJSTypeUndefined: return "undefined";
    case kJSTypeNull: return "null";
    case kJSTypeBoolean: return "boolean";
    case kJSTypeNumber: return "number";
    case kJSTypeString: return "string";
    case kJSTypeSymbol: return "symbol";
    case kJSTypeBigInt: return "bigint";
    case kJSTypeObject: break;
    }
    if (JSValueIsArray(ctx, value)) return "array";
    if (asFunction(ctx, value)) return "function";
    if (JSValueIsDate(ctx, value)) return "date";
    return "object";
}

JSValueRef fromHostValue(JSContextRef ctx, const HostValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.value)) return ScriptString::makeValue(ctx, *text);
    if (const auto* integer = std::get_if<int64_t>(&value.value)) return number(ctx, *integer);
    if (const auto* real = std::get_if<double>(&value.value)) return JSValueMakeNumber(ctx, *real);
    return JSValueMakeNull(ctx);
}

JSValueRef number(JSContextRef ctx, int64_t value) { return JSValueMakeNumber(ctx, static_cast<double>(value)); }

namespace {

JSObjectRef objectOf(JSValueRef value) { return const_cast<JSObjectRef>(value); }

class Copier {
public:
    Copier(JSContextRef ctx, JSValueRef* exception, int maxDepth) : ctx_(ctx), exception_(exception), maxDepth_(maxDepth) {}

    // Nothing for undefined (and on failure, with the exception set).
    JSValueRef copy(JSValueRef value, int depth) {
        if (*exception_) return nullptr;
        if (JSValueIsUndefined(ctx_, value)) return nullptr;
        if (!JSValueIsObject(ctx_, value)) return value;
        JSObjectRef source = objectOf(value);
        if (auto seen = copies_.find(source); seen != copies_.end()) return seen->second;
        roots_.emplace_back(ctx_, source);
        if (depth >= maxDepth_) {
            ScriptString message("value nests too deeply to copy");
            JSValueRef argument = JSValueMakeString(ctx_, message.get());
            *exception_ = JSObjectMakeError(ctx_, 1, &argument, nullptr);
            return nullptr;
        }
        if (JSValueIsDate(ctx_, value)) {
            JSValueRef time = JSValueMakeNumber(ctx_, JSValueToNumber(ctx_, value, exception_));
            if (*exception_) return nullptr;
            JSObjectRef date = JSObjectMakeDate(ctx_, 1, &time, exception_);
            if (!date) return nullptr;
            keep(source, date);
            return date;
        }
        if (JSValueIsArray(ctx_, value)) {
            JSObjectRef array = JSObjectMakeArray(ctx_, 0, nullptr, exception_);
            if (!array) return nullptr;
            keep(source, array);
            const double length = JSValueToNumber(ctx_, property(ctx_, source, "length", exception_), exception_);
            if (*exception_) return nullptr;
            for (unsigned i = 0; i < static_cast<unsigned>(length); ++i) {
                JSValueRef element = JSObjectGetPropertyAtIndex(ctx_, source, i, exception_);
                if (*exception_) return nullptr;
                JSValueRef copied = copy(element, depth + 1);
                if (*exception_) return nullptr;
                JSObjectSetPropertyAtIndex(ctx_, array, i, copied ? copied : JSValueMakeNull(ctx_), exception_);
            }
            return array;
        }
        JSObjectRef object = JSObjectMake(ctx_, nullptr, nullptr);
        keep(source, object);
        JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(ctx_, source);
        const size_t count = JSPropertyNameArrayGetCount(names);
        for (size_t i = 0; i < count && !*exception_; ++i) {
            JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
            JSValueRef member = JSObjectGetProperty(ctx_, source, name, exception_);
            if (*exception_) break;
            JSValueRef copied = copy(member, depth + 1);
            if (copied && !*exception_) JSObjectSetProperty(ctx_, object, name, copied, kJSPropertyAttributeNone, exception_);
        }
        JSPropertyNameArrayRelease(names);
        return *exception_ ? nullptr : object;
    }

private:
    // Copies live in native memory until they hang from the whole copy.
    void keep(JSObjectRef source, JSObjectRef copy) {
        copies_[source] = copy;
        roots_.emplace_back(ctx_, copy);
    }

    JSContextRef ctx_;
    JSValueRef* exception_;
    int maxDepth_;
    std::map<JSObjectRef, JSObjectRef> copies_;
    std::vector<ScriptRoot> roots_;
};

}  // namespace

JSValueRef plainCopy(JSContextRef ctx, JSValueRef value, JSValueRef* exception, int maxDepth) {
    return Copier(ctx, exception, maxDepth).copy(value, 0);
}

}  // namespace vazadar::ScriptValues
