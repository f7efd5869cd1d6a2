#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

HTTPResponse adapterJSONResponse(int status, const JSONValue::Object& body) {
    auto data = JSONValue(body).sortedJSONData();
    if (!data) return HTTPResponse{status, R"({"error":{"code":"internal","message":"encoding failed"}})", std::nullopt};
    return HTTPResponse{status, unicode::sanitizeUTF8(*data), std::nullopt};
}

JSONValue::Object adapterErrorBody(const std::string& code, const std::string& message,
                                   const std::optional<std::string>& field) {
    JSONValue::Object error{{"code", code}, {"message", message}};
    if (field) error.emplace("field", *field);
    return JSONValue::Object{{"error", JSONValue(std::move(error))}};
}

HTTPResponse adapterErrorResponse(int status, const std::string& code, const std::string& message,
                                  const std::optional<std::string>& field, std::optional<int> retryAfter) {
    auto response = adapterJSONResponse(status, adapterErrorBody(code, message, field));
    response.retryAfter = retryAfter;
    return response;
}

HTTPResponse adapterNotFoundResponse() { return HTTPResponse{404, R"({"error":"not found"})", std::nullopt}; }

}  // namespace vazadar
