#include "vazadar-mcp/Replies.hpp"

#include <array>

#include "vazadar-mcp/StrictJSONScanner.hpp"
#include "vazadar-mcp/ToolCatalogue.hpp"

namespace vazadar::mcp::Replies {

namespace {

constexpr std::array<std::string_view, 3> supportedProtocolVersions{"2025-06-18", "2025-11-25", "2026-07-28"};

}  // namespace

std::string errorLine(std::string_view id, int code, std::string_view message, std::string_view category, bool retryable) {
    std::string line = R"({"jsonrpc":"2.0","id":)";
    line += id;
    line += R"(,"error":{"code":)";
    line += std::to_string(code);
    line += R"(,"message":")";
    line += StrictJSONScanner::jsonEscape(message);
    line += R"(","data":{"category":")";
    line += StrictJSONScanner::jsonEscape(category);
    line += R"(","retryable":)";
    line += retryable ? "true" : "false";
    line += "}}}";
    return line;
}

std::string lineLimitError() {
    return errorLine("null", invalidRequestCode, "request line exceeds the facade line limit", "INVALID_ARGUMENT", false);
}

std::string invalidJSONError() {
    return errorLine("null", parseErrorCode, "request is not valid JSON", "INVALID_ARGUMENT", false);
}

std::string notObjectError() {
    return errorLine("null", invalidRequestCode, "request is not a JSON-RPC request object", "INVALID_ARGUMENT", false);
}

std::string serviceUnavailableError(std::string_view id) {
    return errorLine(id, serviceUnavailableCode, "Vazadar services are not running; start Vazadar to use this connection",
                     "SERVICE_UNAVAILABLE", true);
}

std::string inFlightError(std::string_view id) {
    return errorLine(id, serviceUnavailableCode, "too many in-flight requests", "SERVICE_UNAVAILABLE", true);
}

std::string wireBudgetError(std::string_view id) {
    return errorLine(id, serviceUnavailableCode, "helper response exceeds the wire budget", "SERVICE_UNAVAILABLE", true);
}

std::string refusalError(std::string_view id, std::string_view category, std::string_view message) {
    return errorLine(id, registrationRefusedCode, message, category, false);
}

std::optional<std::string> requestedProtocolVersion(std::string_view line) {
    auto request = StrictJSONScanner::pickMembers(line, {"params"});
    if (!request || !request->contains("params")) return std::nullopt;
    auto params = StrictJSONScanner::pickMembers(request->at("params"), {"protocolVersion"});
    if (!params || !params->contains("protocolVersion")) return std::nullopt;
    return StrictJSONScanner::literalContent(params->at("protocolVersion"));
}

std::string initializeResult(std::string_view id, Module module, std::string_view requestLine) {
    std::string_view version = defaultProtocolVersion;
    auto requested = requestedProtocolVersion(requestLine);
    for (std::string_view supported : supportedProtocolVersions)
        if (requested && *requested == supported) version = supported;
    std::string line = R"({"jsonrpc":"2.0","id":)";
    line += id;
    line += R"(,"result":{"protocolVersion":")";
    line += version;
    line += R"(","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":")";
    line += serverName(module);
    line += R"(","version":")";
    line += ownServerVersion;
    line += R"("}}})";
    return line;
}

std::string toolsListResult(std::string_view id, Module module) {
    std::string line = R"({"jsonrpc":"2.0","id":)";
    line += id;
    line += R"(,"result":{"tools":)";
    line += toolCatalogue(toString(module));
    line += "}}";
    return line;
}

}  // namespace vazadar::mcp::Replies
