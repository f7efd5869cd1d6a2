#include "vazadar-mcp/Module.hpp"

namespace vazadar::mcp {

std::string_view toString(Module module) {
    switch (module) {
    case Module::sharedMemory: return "shared-memory";
    case Module::crosstalk: return "crosstalk";
    case Module::spawn: return "spawn";
    }
    return "";
}

std::optional<Module> moduleFromString(std::string_view text) {
    for (Module module : {Module::sharedMemory, Module::crosstalk, Module::spawn})
        if (toString(module) == text) return module;
    return std::nullopt;
}

std::string_view handshakeName(Module module) {
    return module == Module::sharedMemory ? "memory" : toString(module);
}

std::string_view serverName(Module module) {
    switch (module) {
    case Module::sharedMemory: return "vazadar-shared-memory";
    case Module::crosstalk: return "vazadar-crosstalk";
    case Module::spawn: return "vazadar-spawn";
    }
    return "";
}

}  // namespace vazadar::mcp
