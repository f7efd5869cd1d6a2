#pragma once
// What the scanner makes of one request line: an object with its method and raw id, a valid
// value that is not an object, or anything else.
#include <optional>
#include <string>

namespace vazadar::mcp {

struct ParsedRequest {
    enum class Kind { request, notObject, invalid };
    Kind kind = Kind::invalid;
    std::optional<std::string> method;
    // The id as its raw JSON text; absent for a missing id or `null`.
    std::optional<std::string> id;

    bool operator==(const ParsedRequest&) const = default;
};

}  // namespace vazadar::mcp
