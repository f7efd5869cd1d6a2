#pragma once
// The adapter API's checks of a request before any route sees it, in their fixed order, and
// the readers every route shares (adapter id, JSON object body).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"

namespace vazadar::AdapterRequestGuards {

inline constexpr size_t maxBodyBytes = 65536;

// Transport, API off (no token), headers, chunked body, declared length; nothing lets it through.
std::optional<HTTPResponse> guardHead(const std::map<std::string, std::string>& headers, bool chunked,
                                      size_t declaredLength, bool isUnixSocket, const std::optional<std::string>& token);

// Origin, Host, Content-Type, Bearer token (lower-case header names).
std::optional<HTTPResponse> checkHeaders(const std::map<std::string, std::string>& headers, std::string_view token);

HTTPResponse apiDisabledResponse();
HTTPResponse payloadTooLargeResponse();

// The bare media type of a Content-Type value: before the first ";", trimmed, lower-cased.
std::string contentMediaType(std::string_view value);

// The path's adapter id, or AdapterFailure 409 "reserved_id" / 422 "invalid_field".
AgentKind validatedAdapterID(const std::string& id);

// The body as a JSON object (empty counts as {} with allowEmpty), else AdapterFailure 400.
JSONValue::Object jsonObjectBody(std::string_view body, bool allowEmpty);

}  // namespace vazadar::AdapterRequestGuards
