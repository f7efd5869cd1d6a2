#pragma once
// "adapter-api.json": tells an outside adapter on which socket and path the adapter API
// listens and which bearer token to send.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Adapter/AdapterAPIError.hpp"

namespace vazadar::AdapterAPIDiscovery {

inline constexpr const char* fileName = "adapter-api.json";
inline constexpr const char* fileVariable = "VAZADAR_API_FILE";
inline constexpr const char* basePath = "/a/v1";

// `apiFile` (the variable's value) when set and not empty, else the file in the application's
// data folder.
std::filesystem::path fileURL(const std::optional<std::string>& apiFile, const std::filesystem::path& applicationSupport);
// From the process environment and AppPaths.
std::filesystem::path fileURL();

// The document's bytes: compact, keys sorted, "/" unescaped.
std::expected<std::string, AdapterAPIError> write(const std::string& socketPath, const std::string& token, int64_t pid);

// Writes the document owner-only and atomically. A folder the user named through the
// variable is never made 0700 unless created here.
std::expected<void, AdapterAPIError> publish(const std::filesystem::path& file, const std::string& socketPath,
                                             const std::string& token, int64_t pid);
std::expected<void, AdapterAPIError> publish(const std::filesystem::path& file, const std::string& socketPath,
                                             const std::string& token, int64_t pid,
                                             const std::vector<std::filesystem::path>& ownFolders);

// Deletes the file only while its "token" is `token`.
void removeIfCurrent(const std::filesystem::path& file, const std::string& token);

}  // namespace vazadar::AdapterAPIDiscovery
