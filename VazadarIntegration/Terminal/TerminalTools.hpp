#pragma once
// Where the terminals' command-line tools are, and how long a call to one may take.
#include <filesystem>
#include <optional>
#include <string_view>

namespace vazadar {

struct TerminalTools {
    std::optional<std::filesystem::path> tmux{};
    std::optional<std::filesystem::path> kitty{};
    std::optional<std::filesystem::path> wezterm{};
    std::optional<std::filesystem::path> cmux{};
    double timeout = 2.5;

    // Each tool from the directories of `searchPath` (a PATH value), then /usr/local/bin and
    // /usr/bin; relative directories are skipped.
    static TerminalTools locate(std::string_view searchPath);
    // The same with this process's PATH.
    static TerminalTools standard();
};

}  // namespace vazadar
