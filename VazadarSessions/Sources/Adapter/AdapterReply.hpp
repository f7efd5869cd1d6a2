#pragma once
// The adapter API's JSON replies and the refusal every check and handler throws.
#include <optional>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"

namespace vazadar {

// A finished refusal, answered as it is.
struct AdapterFailure {
    HTTPResponse response;
};

// The object serialised compactly, keys sorted, "/" unescaped; an object that cannot be
// written becomes the "internal" error body with the same status.
HTTPResponse adapterJSONResponse(int status, const JSONValue::Object& body);

// {"code","message"} plus "field" when given, under "error".
JSONValue::Object adapterErrorBody(const std::string& code, const std::string& message,
                                   const std::optional<std::string>& field = std::nullopt);

HTTPResponse adapterErrorResponse(int status, const std::string& code, const std::string& message,
                                  const std::optional<std::string>& field = std::nullopt,
                                  std::optional<int> retryAfter = std::nullopt);

inline AdapterFailure adapterFailure(int status, const std::string& code, const std::string& message,
                                     const std::optional<std::string>& field = std::nullopt,
                                     std::optional<int> retryAfter = std::nullopt) {
    return AdapterFailure{adapterErrorResponse(status, code, message, field, retryAfter)};
}

// 422 "invalid_field" whose message is the field name followed by `rule`.
inline AdapterFailure invalidField(const std::string& field, const std::string& rule) {
    return adapterFailure(422, "invalid_field", field + rule, field);
}

// The fixed body of a path the adapter API does not serve over this transport.
HTTPResponse adapterNotFoundResponse();

}  // namespace vazadar
