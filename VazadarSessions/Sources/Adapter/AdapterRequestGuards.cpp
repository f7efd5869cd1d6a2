#include "VazadarSessions/Sources/Adapter/AdapterRequestGuards.hpp"

#include <algorithm>
#include <cctype>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

namespace vazadar::AdapterRequestGuards {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

const std::string* header(const std::map<std::string, std::string>& headers, const char* name) {
    auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
}

}  // namespace

HTTPResponse apiDisabledResponse() {
    return adapterErrorResponse(503, "api_disabled", "the adapter API is turned off in Vazadar", std::nullopt, 30);
}

HTTPResponse payloadTooLargeResponse() {
    return adapterErrorResponse(413, "payload_too_large", "body larger than 65536 bytes");
}

std::string contentMediaType(std::string_view value) {
    auto semicolon = value.find(';');
    std::string_view first = value.substr(0, semicolon);
    if (first.empty() && semicolon != std::string_view::npos) first = value.substr(semicolon + 1);
    auto start = first.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    auto end = first.find_last_not_of(" \t");
    return lowered(first.substr(start, end - start + 1));
}

std::optional<HTTPResponse> checkHeaders(const std::map<std::string, std::string>& headers, std::string_view token) {
    if (header(headers, "origin")) return adapterErrorResponse(403, "forbidden_origin", "requests with an Origin header are refused");
    const auto* host = header(headers, "host");
    if (!host || lowered(*host) != "localhost") return adapterErrorResponse(400, "bad_request", "Host must be localhost", "Host");
    const auto* type = header(headers, "content-type");
    if (!type || contentMediaType(*type) != "application/json")
        return adapterErrorResponse(415, "unsupported_media_type", "Content-Type must be application/json");
    const auto* authorization = header(headers, "authorization");
    bool authorized = authorization && authorization->size() > 7 && lowered(authorization->substr(0, 7)) == "bearer " &&
                      constantTimeEqual(std::string_view(*authorization).substr(7), token);
    if (!authorized) return adapterErrorResponse(401, "unauthorized", "missing or wrong Bearer token");
    return std::nullopt;
}

std::optional<HTTPResponse> guardHead(const std::map<std::string, std::string>& headers, bool chunked,
                                      size_t declaredLength, bool isUnixSocket, const std::optional<std::string>& token) {
    if (!isUnixSocket) return adapterNotFoundResponse();
    if (!token) return apiDisabledResponse();
    if (auto refusal = checkHeaders(headers, *token)) return refusal;
    if (chunked) return adapterErrorResponse(411, "length_required", "send a Content-Length body; chunked is refused");
    if (declaredLength > maxBodyBytes) return payloadTooLargeResponse();
    return std::nullopt;
}

AgentKind validatedAdapterID(const std::string& id) {
    const std::string prefix(kApplicationIdentifierPrefix);
    if (id.find('.') == std::string::npos || id == prefix || id.starts_with(prefix + "."))
        throw adapterFailure(409, "reserved_id",
                             "'" + std::string(unicode::prefixGraphemes(id, 64)) + "' is reserved for Vazadar's own adapters",
                             "adapterId");
    if (!AgentKind::isValidExternalKind(id))
        throw invalidField("adapterId", ": lowercase reverse-DNS, at least one dot, 3 to 64 bytes");
    return AgentKind(id);
}

JSONValue::Object jsonObjectBody(std::string_view body, bool allowEmpty) {
    if (body.empty() && allowEmpty) return {};
    auto value = JSONValue::decode(body);
    if (value && value->objectValue()) return *value->objectValue();
    throw adapterFailure(400, "bad_request", "the body must be a JSON object");
}

}  // namespace vazadar::AdapterRequestGuards
