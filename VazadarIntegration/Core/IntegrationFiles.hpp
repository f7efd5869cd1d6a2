#pragma once
// File steps the integrations share: whole reads, atomic writes with a chosen mode, and
// writes through a link that keep the target's mode. Errors are the system's description.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar::IntegrationFiles {

// The whole file; nothing when it cannot be read.
std::optional<std::string> read(const std::filesystem::path& path);
// Like read, with the reason it could not be read.
std::expected<std::string, std::string> readReporting(const std::filesystem::path& path);
// Temporary file in the same folder created with `mode`, synced, renamed over `path`.
std::expected<void, std::string> writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                 unsigned mode = 0600);
// Resolves links in `path` and writes the resolved file atomically, keeping the mode of
// `permissionsFrom` (resolved too) when it can be read, else 0644. The error names the path.
std::expected<void, std::string> writeKeepingPermissions(const std::filesystem::path& path, std::string_view bytes,
                                                         const std::filesystem::path& permissionsFrom);
std::expected<void, std::string> setMode(const std::filesystem::path& path, unsigned mode);
// Links resolved where they exist; the rest of the path kept.
std::filesystem::path resolved(const std::filesystem::path& path);

}  // namespace vazadar::IntegrationFiles
