#pragma once
// What a host's line on the Remote Hosts settings page says: its display state, state word,
// detail line and second line, and the host counts the page shows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Services/RemoteStreamState.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct RemoteHostRowText {
    RemoteHostRowText() = delete;

    enum class Display { stopped, connecting, connected, unreachable };

    // No state is stopped.
    static Display display(const std::optional<RemoteStreamState>& state);
    // "Stopped", "Connecting", "Connected", "Unreachable".
    static std::string_view word(Display display);
    // "3 sessions" while connected, "retry in 8 s  ·  <reason>" while unreachable, else empty.
    static std::string detail(const std::optional<RemoteStreamState>& state, int sessions);
    // The last message, else "ssh <alias>".
    static std::string secondLine(const std::string& alias, const std::optional<std::string>& message);
    // Sessions whose host is exactly the alias.
    static int sessionCount(const std::vector<SessionSnapshot>& sessions, const std::string& alias);
    // The add button: the text holds more than spaces and tabs.
    static bool canAdd(std::string_view text);
    // "Remove Claude Code Plugin from <alias>?"
    static std::string claudeRemovalTitle(const std::string& alias);
};

}  // namespace vazadar
