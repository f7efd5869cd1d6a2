#pragma once
// The terminal pane an agent runs in, as its environment names it: a tmux pane, a kitty
// window, a WezTerm pane or a cmux panel. tmux comes first, since a multiplexer's pane sits
// inside whatever terminal shows it.
#include <map>
#include <optional>
#include <set>
#include <string>

namespace vazadar {

struct TerminalPane {
    enum class Kind { tmux, cmux, wezterm, kitty };
    Kind kind = Kind::tmux;
    // tmux "%N", kitty's window id, WezTerm's pane id, cmux's panel id.
    std::string pane{};
    // tmux's server socket, kitty's KITTY_LISTEN_ON (empty: remote control is off), WezTerm's
    // WEZTERM_UNIX_SOCKET (may be empty).
    std::string address{};
    // cmux's workspace id.
    std::string workspace{};
    bool operator==(const TerminalPane&) const = default;

    // The variables `fromEnvironment` reads.
    static const std::set<std::string>& environmentKeys();
    static std::optional<TerminalPane> fromEnvironment(const std::map<std::string, std::string>& environment);
};

}  // namespace vazadar
