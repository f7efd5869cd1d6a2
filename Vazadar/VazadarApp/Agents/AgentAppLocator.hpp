#pragma once
// Finds an agent's desktop app by its identifier through the desktop entries under the XDG
// data folders: the entry's Exec target is the app's location, and an Electron app's
// resources/app/package.json beside it gives its version.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

class AgentAppLocator {
public:
    struct Found {
        std::string desktopID;  // "name.desktop"
        std::filesystem::path location;
        bool operator==(const Found&) const = default;
    };

    // The application folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, most personal first, and
    // the executable search path of $PATH.
    AgentAppLocator();
    AgentAppLocator(std::vector<std::filesystem::path> applicationFolders, std::vector<std::filesystem::path> searchPath);

    // The desktop app's identifier of a built-in agent ("com.openai.codex", ...); none for
    // Claude Code and outside adapters.
    static std::optional<std::string> appIdentifier(const AgentKind& kind);

    // The folders of $PATH.
    static std::vector<std::filesystem::path> searchPathFromEnvironment();
    // The first executable of that name in `folders`.
    static std::optional<std::filesystem::path> executable(const std::string& name,
                                                           const std::vector<std::filesystem::path>& folders);

    // The first desktop entry of the identifier whose Exec target exists.
    std::optional<Found> find(const std::string& appIdentifier) const;
    // The "version" of resources/app/package.json beside the location (or beside the file a
    // link points to); none when there is none.
    static std::optional<std::string> version(const std::filesystem::path& location);

private:
    std::optional<std::filesystem::path> execTarget(const std::string& exec) const;

    std::vector<std::filesystem::path> applicationFolders_;
    std::vector<std::filesystem::path> searchPath_;
};

}  // namespace vazadar
