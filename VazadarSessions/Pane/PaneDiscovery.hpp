#pragma once
// Where the pane endpoint lives on disk, its bearer token, and the discovery file that names
// both for same-user clients.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarContracts/Session/SessionTrackerError.hpp"

namespace vazadar {

struct PaneDiscovery {
    PaneDiscovery() = delete;

    static constexpr const char* socketName = "pane.sock";
    static constexpr const char* fileName = "pane-endpoint.json";

    // Both side by side in the support folder (AppPaths::applicationSupport() by default).
    static std::string socketPath(const std::filesystem::path& supportFolder);
    static std::filesystem::path discoveryPath(const std::filesystem::path& supportFolder);

    // 32 secure random bytes as 64 lower-case hex digits; nothing when the generator fails
    // (there is no weaker fallback: the endpoint does not start without a token).
    static std::optional<std::string> makeToken();

    // {"path":…,"token":…,"transport":"unix","v":1}, compact, sorted, "/" unescaped.
    static std::expected<std::string, SessionTrackerError> discoveryData(const std::string& socketPath,
                                                                         const std::string& token);

    // Writes the file atomically (0600) into a private folder (0700) owned by `ownUser`.
    static std::expected<void, SessionTrackerError> writeDiscoveryFile(const std::filesystem::path& path,
                                                                       const std::string& socketPath,
                                                                       const std::string& token, uint32_t ownUser);
    // Deletes the file only while it is a regular file that still carries `token`.
    static void removeDiscoveryFile(const std::filesystem::path& path, const std::string& token);
};

}  // namespace vazadar
