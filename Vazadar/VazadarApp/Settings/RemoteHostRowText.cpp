#include "Vazadar/VazadarApp/Settings/RemoteHostRowText.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace vazadar {

RemoteHostRowText::Display RemoteHostRowText::display(const std::optional<RemoteStreamState>& state) {
    if (!state) return Display::stopped;
    switch (state->kind) {
        case RemoteStreamState::Kind::stopped: return Display::stopped;
        case RemoteStreamState::Kind::connecting: return Display::connecting;
        case RemoteStreamState::Kind::connected: return Display::connected;
        case RemoteStreamState::Kind::disconnected: return Display::unreachable;
    }
    return Display::stopped;
}

std::string_view RemoteHostRowText::word(Display display) {
    switch (display) {
        case Display::stopped: return "Stopped";
        case Display::connecting: return "Connecting";
        case Display::connected: return "Connected";
        case Display::unreachable: return "Unreachable";
    }
    return "Stopped";
}

std::string RemoteHostRowText::detail(const std::optional<RemoteStreamState>& state, int sessions) {
    switch (display(state)) {
        case Display::connected: return sessions == 1 ? "1 session" : fmt::format("{} sessions", sessions);
        case Display::unreachable: {
            // Whole seconds, the fraction dropped; never below zero.
            const double seconds = std::isfinite(state->retryIn) ? std::max(0.0, std::trunc(state->retryIn)) : 0.0;
            return fmt::format("retry in {:.0f} s  \u00B7  {}", seconds, state->reason);
        }
        default: return {};
    }
}

std::string RemoteHostRowText::secondLine(const std::string& alias, const std::optional<std::string>& message) {
    return message ? *message : "ssh " + alias;
}

int RemoteHostRowText::sessionCount(const std::vector<SessionSnapshot>& sessions, const std::string& alias) {
    return int(std::count_if(sessions.begin(), sessions.end(), [&](const SessionSnapshot& s) { return s.host == alias; }));
}

bool RemoteHostRowText::canAdd(std::string_view text) {
    return text.find_first_not_of(" \t") != std::string_view::npos;
}

std::string RemoteHostRowText::claudeRemovalTitle(const std::string& alias) {
    return "Remove Claude Code Plugin from " + alias + "?";
}

}  // namespace vazadar
