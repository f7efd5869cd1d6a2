#pragma once
// The application's log: every line to the system log and to standard error.
#include <string>
#include <string_view>

namespace vazadar {

struct AppLog {
    AppLog() = delete;

    // The log subsystem: the identifier prefix followed by ".app".
    static std::string subsystem();
    static constexpr std::string_view category = "app";

    // Info level.
    static void info(std::string_view message);
    // Default level; most callers use this one.
    static void log(std::string_view message);
};

}  // namespace vazadar
