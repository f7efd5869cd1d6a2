#pragma once
// "control.token" beside the hook socket: the secret of the hook server's control routes,
// 64 lower-case hexadecimal characters and nothing else.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VazadarSessions/Adapter/AdapterAPIError.hpp"

namespace vazadar::ControlTokenFile {

using RandomSource = std::function<bool(std::span<unsigned char>)>;

inline constexpr const char* fileName = "control.token";

// The file in the folder of `socketPath`.
std::filesystem::path fileURL(const std::string& socketPath);

// 32 bytes of the secure random source as hex. Nothing when that source fails: there is no
// weaker stand-in, and the caller runs without a control token.
std::optional<std::string> makeToken();
std::optional<std::string> makeToken(const RandomSource& source);

// Writes the token owner-only and atomically; the folder is one of the application's own.
std::expected<void, AdapterAPIError> write(const std::string& token, const std::filesystem::path& file);
std::expected<void, AdapterAPIError> write(const std::string& token, const std::filesystem::path& file,
                                           const std::vector<std::filesystem::path>& ownFolders);

// Deletes the file only while it is a regular file of ours holding exactly `token`.
void remove(const std::filesystem::path& file, const std::string& token);

}  // namespace vazadar::ControlTokenFile
