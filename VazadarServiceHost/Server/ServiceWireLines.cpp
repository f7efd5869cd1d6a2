#include "VazadarServiceHost/Server/ServiceWireLines.hpp"

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

std::string encodedOrInternal(JSONValue::Object members) {
    auto text = JSONValue(std::move(members)).sortedJSONData();
    return text ? std::move(*text) : std::string(ServiceWireLines::internalLine);
}

}  // namespace

std::string ServiceWireLines::welcome(int64_t protocolVersion, const std::string& productVersion) {
    return encodedOrInternal({{"type", JSONValue("welcome")},
                              {"protocol", JSONValue(protocolVersion)},
                              {"productVersion", JSONValue(productVersion)}});
}

std::string ServiceWireLines::error(std::string_view code, std::string_view message) {
    return encodedOrInternal({{"type", JSONValue("error")}, {"code", JSONValue(code)}, {"message", JSONValue(message)}});
}

std::optional<std::string> ServiceWireLines::wireBudgetReplacement(std::string_view reply) {
    auto value = JSONValue::decode(reply);
    if (!value || !value->objectValue()) return std::nullopt;
    const JSONValue* id = value->member("id");
    if (!id || (id->kind() != JSONValue::Kind::string && id->kind() != JSONValue::Kind::number)) return std::nullopt;
    JSONValue::Object data{{"category", JSONValue("SERVICE_UNAVAILABLE")}, {"retryable", JSONValue(true)}};
    JSONValue::Object error{{"code", JSONValue(-32050)},
                            {"message", JSONValue("response exceeds the wire budget")},
                            {"data", JSONValue(std::move(data))}};
    return encodedOrInternal({{"jsonrpc", JSONValue("2.0")}, {"id", *id}, {"error", JSONValue(std::move(error))}});
}

}  // namespace vazadar
