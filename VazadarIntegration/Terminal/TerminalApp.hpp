#pragma once
// The two terminal applications known by bundle identifier. On Linux no back end drives
// them; the type keeps their identifiers for the code that names them.
#include <optional>
#include <string_view>

namespace vazadar {

enum class TerminalApp { terminal, iterm };

constexpr std::string_view rawValue(TerminalApp app) {
    return app == TerminalApp::terminal ? "com.apple.Terminal" : "com.googlecode.iterm2";
}

// An exact, case-sensitive match of a bundle identifier.
constexpr std::optional<TerminalApp> terminalAppFromRawValue(std::string_view identifier) {
    for (auto app : {TerminalApp::terminal, TerminalApp::iterm})
        if (rawValue(app) == identifier) return app;
    return std::nullopt;
}

}  // namespace vazadar
