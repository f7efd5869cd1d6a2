#pragma once
// The JSON texts of the request dispatcher: core arguments, re-encoded replies, the objects
// it reads and its JSON-RPC error line.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

// Compact text of the array with "/" written as "\/", as the core's arguments go.
EncodeResult<std::string> jsonArrayText(const JSONValue::Array& elements);
// Compact text of the object with "/" left alone, as re-encoded replies go.
EncodeResult<std::string> jsonObjectText(const JSONValue::Object& members);
// The object a text holds; nothing when it is not JSON or not an object.
std::optional<JSONValue> jsonObject(std::string_view text);
// {"jsonrpc":"2.0","id":<id or null>,"error":{"code":-32050,"message":<message>}} with "/"
// written as "\/"; the fixed "unencodable error" line when it cannot be encoded.
std::string jsonRPCErrorLine(const JSONValue* id, std::string_view message);

}  // namespace vazadar
