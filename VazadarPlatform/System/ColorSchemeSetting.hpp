#pragma once
// The desktop's light or dark wish: GSettings org.gnome.desktop.interface color-scheme, read
// through GIO. "prefer-light" and "default" read as light; no schema, no key or any other
// value reads as dark.
#include <filesystem>

namespace vazadar {

struct ColorSchemeSetting {
    ColorSchemeSetting() = delete;

    // With the schemas GIO finds by default.
    static bool prefersDark();
    // The same with the compiled schemas of one folder only.
    static bool prefersDark(const std::filesystem::path& schemaDirectory);
};

}  // namespace vazadar
