#pragma once
// Keys of the desktop's GSettings schema org.gnome.desktop.interface, read through GIO. A key
// reads as none when GIO finds no such schema, no such key or a key of another type.
#include <filesystem>
#include <optional>
#include <string>

namespace vazadar {

struct DesktopInterfaceSetting {
    DesktopInterfaceSetting() = delete;

    // With the schemas GIO finds by default, or the compiled schemas of one folder only.
    static std::optional<bool> boolean(const std::string& key,
                                       const std::optional<std::filesystem::path>& schemaDirectory = std::nullopt);
    // Strings and enumerations (their nicks).
    static std::optional<std::string> string(const std::string& key,
                                             const std::optional<std::filesystem::path>& schemaDirectory = std::nullopt);
};

}  // namespace vazadar
