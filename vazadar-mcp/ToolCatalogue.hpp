#pragma once
// The built-in MCP tool descriptions of each module, answered while the services cannot be
// reached. Each entry is a constant compact JSON text.
#include <string>
#include <string_view>

namespace vazadar::mcp {

// The JSON array of the module named by its command-line value; "[]" for any other value.
std::string toolCatalogue(std::string_view moduleValue);

}  // namespace vazadar::mcp
