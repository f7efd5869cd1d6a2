#pragma once
// The agents' configuration folders as the Agents page names them, the home folder shown as
// "~", and the files each integration writes.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

struct AgentConfigFolders {
    AgentConfigFolders() = delete;
    using Environment = std::map<std::string, std::string>;

    // The process environment as a map.
    static Environment processEnvironment();

    // CLAUDE_CONFIG_DIR without trailing slashes, else "~/.claude".
    static std::string claudeConfigDirectoryDisplay(const Environment& environment);
    // CODEX_HOME as set (trailing slashes kept), else "~/.codex".
    static std::string codexHomeDisplay(const Environment& environment);
    // ZCODE_STORAGE_DIR, else "~/.zcode".
    static std::string zcodeStorageDisplay(const Environment& environment);

    // The written-files lines of an agent's integration; none for ZCode and outside adapters.
    // `supportFolder` is the application's folder as shown; `variant` the integration's name.
    static std::vector<std::string> integrationDetail(const AgentKind& kind, std::string_view supportFolder,
                                                      std::string_view variant, const Environment& environment);
    // The application's folder as the page shows it ("~/.local/share/Vazadar").
    static std::string supportFolderDisplay();
};

}  // namespace vazadar
