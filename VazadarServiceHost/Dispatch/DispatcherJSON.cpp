#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"

namespace vazadar {

namespace {

constexpr std::string_view unencodableError = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32050,"message":"unencodable error"}})";

}  // namespace

EncodeResult<std::string> jsonArrayText(const JSONValue::Array& elements) {
    return JSONValue(elements).sortedJSONData({.escapeSlashes = true});
}

EncodeResult<std::string> jsonObjectText(const JSONValue::Object& members) { return JSONValue(members).sortedJSONData(); }

std::optional<JSONValue> jsonObject(std::string_view text) {
    auto value = JSONValue::decode(text);
    if (!value || !value->objectValue()) return std::nullopt;
    return std::move(*value);
}

std::string jsonRPCErrorLine(const JSONValue* id, std::string_view message) {
    JSONValue::Object error{{"code", JSONValue(-32050)}, {"message", JSONValue(message)}};
    JSONValue::Object line{{"jsonrpc", JSONValue("2.0")}, {"id", id ? *id : JSONValue()}, {"error", JSONValue(std::move(error))}};
    auto text = JSONValue(std::move(line)).sortedJSONData({.escapeSlashes = true});
    return text ? std::move(*text) : std::string(unencodableError);
}

}  // namespace vazadar
