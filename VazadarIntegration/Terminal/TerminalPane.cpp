#include "VazadarIntegration/Terminal/TerminalPane.hpp"

#include <string_view>

namespace vazadar {

namespace {

bool isNumber(std::string_view text) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string valueOf(const std::map<std::string, std::string>& environment, const std::string& key) {
    auto found = environment.find(key);
    return found == environment.end() ? std::string() : found->second;
}

}  // namespace

const std::set<std::string>& TerminalPane::environmentKeys() {
    static const std::set<std::string> keys{"TMUX",           "TMUX_PANE",     "CMUX_WORKSPACE_ID",   "CMUX_PANEL_ID",
                                            "WEZTERM_PANE",   "WEZTERM_UNIX_SOCKET", "KITTY_WINDOW_ID", "KITTY_LISTEN_ON"};
    return keys;
}

std::optional<TerminalPane> TerminalPane::fromEnvironment(const std::map<std::string, std::string>& environment) {
    // TMUX is "<socket>,<server pid>,<session>".
    auto tmux = valueOf(environment, "TMUX");
    auto tmuxPane = valueOf(environment, "TMUX_PANE");
    if (tmux.starts_with('/') && tmuxPane.starts_with('%') && isNumber(std::string_view(tmuxPane).substr(1))) {
        auto socket = tmux.substr(0, tmux.find(','));
        return TerminalPane{Kind::tmux, tmuxPane, socket, {}};
    }
    auto workspace = valueOf(environment, "CMUX_WORKSPACE_ID");
    auto panel = valueOf(environment, "CMUX_PANEL_ID");
    if (!workspace.empty() && !panel.empty()) return TerminalPane{Kind::cmux, panel, {}, workspace};
    auto weztermPane = valueOf(environment, "WEZTERM_PANE");
    if (isNumber(weztermPane)) return TerminalPane{Kind::wezterm, weztermPane, valueOf(environment, "WEZTERM_UNIX_SOCKET"), {}};
    auto kittyWindow = valueOf(environment, "KITTY_WINDOW_ID");
    if (isNumber(kittyWindow)) return TerminalPane{Kind::kitty, kittyWindow, valueOf(environment, "KITTY_LISTEN_ON"), {}};
    return std::nullopt;
}

}  // namespace vazadar
