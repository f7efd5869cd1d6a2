#pragma once
// The desktop's reduce-motion wish: GSettings org.gnome.desktop.interface enable-animations,
// read through GIO. No schema, no key or a key of another type reads as "motion is fine".
#include <filesystem>

namespace vazadar {

struct ReduceMotionSetting {
    ReduceMotionSetting() = delete;

    // True when animations are turned off, with the schemas GIO finds by default.
    static bool current();
    // The same with the compiled schemas of one folder only.
    static bool current(const std::filesystem::path& schemaDirectory);
};

}  // namespace vazadar
