#pragma once
// Where the hook server's Unix-domain socket lives: "<application support>/run/hooks.sock",
// or, when that does not fit a socket address, "hooks.sock" in the per-user runtime folder.
// The hook server creates the socket's folder owner-only and refuses one that is not ours.
#include <filesystem>
#include <string>

namespace vazadar::HookSocketPath {

// Longest socket path in bytes (the address field keeps a terminating zero).
inline constexpr size_t maximumBytes = 103;

std::string resolve(const std::filesystem::path& applicationSupport, const std::filesystem::path& runtimeDirectory);
// With the application's own folders (AppPaths).
std::string resolve();

}  // namespace vazadar::HookSocketPath
