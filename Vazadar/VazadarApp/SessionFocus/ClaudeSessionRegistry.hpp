#pragma once
// Claude Code's registry of running sessions: "sessions/<pid>.json" in its configuration
// folder, naming the desktop app's session that hosts a terminal session.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

class ClaudeSessionRegistry {
public:
    ClaudeSessionRegistry() = delete;

    // Largest registry file read, in bytes.
    static constexpr size_t sizeLimit = 65536;

    // The desktop link of the session `sessionID` run by `pid`. The file is opened without
    // following a link, must be a regular file of this user, and is read from the open
    // descriptor, at most `sizeLimit` bytes. Nothing on any failure.
    static std::optional<URL> sessionLink(int32_t pid, const std::string& sessionID,
                                          const std::filesystem::path& configDirectory);
};

}  // namespace vazadar
