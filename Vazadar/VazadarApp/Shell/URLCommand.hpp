#pragma once
// The command and argument a URL of the application's scheme names.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct URLCommand {
    std::string command;
    std::string argument;
    bool operator==(const URLCommand&) const = default;

    // The lower-cased scheme of `text`; nothing when it has none.
    static std::optional<std::string> scheme(std::string_view text);
    // Path pieces split at "/", empty ones dropped, each lower-cased. With a non-empty host:
    // (host, all pieces joined by "/"); else (first piece, the rest); else ("", "").
    static URLCommand of(std::string_view text);
    // True when the scheme is the application's ("vazadar", any letter case).
    static bool isOwnScheme(std::string_view text);
};

}  // namespace vazadar
