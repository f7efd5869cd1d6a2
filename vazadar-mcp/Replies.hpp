#pragma once
// The JSON lines vazadar-mcp writes itself: its error replies and the two local results.
// `id` is a request's raw id text, or "null".
#include <optional>
#include <string>
#include <string_view>

#include "vazadar-mcp/Module.hpp"

namespace vazadar::mcp::Replies {

inline constexpr int parseErrorCode = -32700;
inline constexpr int invalidRequestCode = -32600;
inline constexpr int serviceUnavailableCode = -32050;
inline constexpr int registrationRefusedCode = -32051;
inline constexpr std::string_view ownServerVersion = "0.2.12";
inline constexpr std::string_view defaultProtocolVersion = "2026-07-28";

std::string errorLine(std::string_view id, int code, std::string_view message, std::string_view category, bool retryable);

std::string lineLimitError();
std::string invalidJSONError();
std::string notObjectError();
std::string serviceUnavailableError(std::string_view id);
std::string inFlightError(std::string_view id);
std::string wireBudgetError(std::string_view id);
std::string refusalError(std::string_view id, std::string_view category, std::string_view message);

// The protocol version an `initialize` line asks for (params.protocolVersion's literal text).
std::optional<std::string> requestedProtocolVersion(std::string_view line);
std::string initializeResult(std::string_view id, Module module, std::string_view requestLine);
std::string toolsListResult(std::string_view id, Module module);

}  // namespace vazadar::mcp::Replies
