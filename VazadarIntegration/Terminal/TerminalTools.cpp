#include "VazadarIntegration/Terminal/TerminalTools.hpp"

#include <system_error>
#include <vector>

#include "VazadarPlatform/Process/CurrentProcess.hpp"

namespace vazadar {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> find(const std::vector<fs::path>& folders, const char* name) {
    for (const auto& folder : folders) {
        auto candidate = folder / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && CurrentProcess::canExecute(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

TerminalTools TerminalTools::locate(std::string_view searchPath) {
    std::vector<fs::path> folders;
    while (true) {
        auto colon = searchPath.find(':');
        auto folder = searchPath.substr(0, colon);
        if (folder.starts_with('/')) folders.emplace_back(folder);
        if (colon == std::string_view::npos) break;
        searchPath.remove_prefix(colon + 1);
    }
    folders.emplace_back("/usr/local/bin");
    folders.emplace_back("/usr/bin");
    TerminalTools tools;
    tools.tmux = find(folders, "tmux");
    tools.kitty = find(folders, "kitty");
    tools.wezterm = find(folders, "wezterm");
    tools.cmux = find(folders, "cmux");
    return tools;
}

TerminalTools TerminalTools::standard() {
    auto environment = CurrentProcess::environment();
    auto path = environment.find("PATH");
    return locate(path == environment.end() ? std::string_view() : std::string_view(path->second));
}

}  // namespace vazadar
