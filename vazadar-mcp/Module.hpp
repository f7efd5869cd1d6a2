#pragma once
// The module one vazadar-mcp process serves.
#include <optional>
#include <string_view>

namespace vazadar::mcp {

enum class Module { sharedMemory, crosstalk, spawn };

// The command-line value: "shared-memory", "crosstalk", "spawn".
std::string_view toString(Module module);
// Exact and case-sensitive.
std::optional<Module> moduleFromString(std::string_view text);
// The name sent in the hello: "memory" for Shared Memory, else the command-line value.
std::string_view handshakeName(Module module);
// "vazadar-" followed by the command-line value.
std::string_view serverName(Module module);

}  // namespace vazadar::mcp
