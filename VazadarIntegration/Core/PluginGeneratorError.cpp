#include "VazadarIntegration/Core/PluginGeneratorError.hpp"

namespace vazadar {

std::string PluginGeneratorError::description() const {
    if (const auto* e = std::get_if<InvalidPort>(&value)) {
        return "Hook port " + std::to_string(e->port) + " is outside 1...65535";
    }
    if (const auto* e = std::get_if<InvalidSocketPath>(&value)) {
        return "Hook socket path \"" + e->path +
               "\" must be absolute, at most 103 bytes, without quotes, backslashes or control characters";
    }
    if (const auto* e = std::get_if<InvalidHostAlias>(&value)) {
        return "\"" + e->alias + "\" is not a valid ssh host alias";
    }
    if (const auto* e = std::get_if<InvalidSupportFolder>(&value)) {
        return "Support folder path \"" + e->path +
               "\" must be absolute, without quotes, backslashes, dollar signs, backquotes or control characters";
    }
    return "Hook token must be 1-128 characters of A-Z, a-z, 0-9, '-' or '_'";
}

}  // namespace vazadar
