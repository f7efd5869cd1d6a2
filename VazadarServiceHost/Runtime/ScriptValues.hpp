#pragma once
// Small helpers over JavaScriptCore values shared by the runtime and the host object.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <optional>
#include <string>

#include "VazadarServiceHost/SQL/HostValue.hpp"

namespace vazadar::ScriptValues {

// The property `name` of `object`; an exception of a getter lands in `exception`.
JSValueRef property(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef* exception);
void setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value);
// The value as a callable object, or null.
JSObjectRef asFunction(JSContextRef ctx, JSValueRef value);
bool isAbsent(JSContextRef ctx, JSValueRef value);  // missing, undefined or null
// A short name of the value's type: "undefined", "null", "boolean", "number", "string",
// "symbol", "bigint", "array", "function", "date" or "object".
std::string typeName(JSContextRef ctx, JSValueRef value);
JSValueRef fromHostValue(JSContextRef ctx, const HostValue& value);
JSValueRef number(JSContextRef ctx, int64_t value);

// A plain copy of a script value: arrays and objects are copied member by member (undefined
// array elements become null, undefined members are left out), dates stay dates and shared or
// cyclic parts stay shared. Nothing for undefined, and nothing with `exception` set when a
// getter throws or the value nests deeper than `maxDepth`.
JSValueRef plainCopy(JSContextRef ctx, JSValueRef value, JSValueRef* exception, int maxDepth = 512);

}  // namespace vazadar::ScriptValues
