#pragma once
// Finds the Claude Code command line among a few fixed places and picks the newest.
#include <filesystem>
#include <optional>
#include <vector>

#include "VazadarSessions/Integration/CLIVersion.hpp"

namespace vazadar {

struct CLILocator {
    struct Candidate {
        std::filesystem::path url;
        std::optional<CLIVersion> version;
        bool operator==(const Candidate&) const = default;
    };

    std::filesystem::path home;
    std::vector<std::filesystem::path> systemCandidates;
    // Versioned copies: <home>/<versionedFolder>/<version>/<versionedExecutable>.
    std::filesystem::path versionedFolder = ".local/share/claude/versions";
    std::filesystem::path versionedExecutable = "claude";

    // The defaults for this machine: the user's home, /usr/local/bin/claude, /usr/bin/claude.
    static CLILocator standard();

    std::vector<Candidate> candidates() const;
    std::optional<std::filesystem::path> locate() const;
    // Resolves links, then the last path component that reads as a version.
    static std::optional<CLIVersion> version(const std::filesystem::path& path);
};

}  // namespace vazadar
