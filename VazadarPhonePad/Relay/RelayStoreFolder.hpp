#pragma once
// The folder of the relay's JSON stores ("relay.json" and its lock file, "relay-routes.json"),
// open for one read, lock or write. Errors are the texts the stores report: the step that
// failed, and the system's error number or description.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Files/ExclusiveFileLock.hpp"

namespace vazadar {

class RelayStoreFolder {
public:
    // The largest store file read.
    static constexpr size_t maximumFileBytes = 4 * 1024 * 1024;

    // Creates the folder and its missing parents (0700) and sets its mode to 0700; refuses a
    // link or another user's folder. "directory setup failed: <why>".
    static std::expected<RelayStoreFolder, std::string> prepare(const std::filesystem::path& directory);

    // The file's bytes, or nothing when there is no file. "read failed: <why>" for a link,
    // anything but a regular file, another user's file, one over maximumFileBytes, or an
    // error of the system.
    std::expected<std::optional<std::string>, std::string> read(const std::string& name) const;
    // The same for a store whose folder may not exist yet; creates nothing.
    static std::expected<std::optional<std::string>, std::string> readFile(const std::filesystem::path& file);

    // Waits for the exclusive lock on `name` (created 0600). "open lock file failed (errno=N)",
    // "flock failed (errno=N)".
    std::expected<ExclusiveFileLock, std::string> lockExclusively(const std::string& name) const;

    // Replaces `name` with `bytes`: "." + name + ".tmp." + a new upper-case UUID, created
    // exclusively 0600, fchmod 0600, written whole, fsync, close, rename over `name`, then the
    // folder synced so the new file outlasts a crash. A failed step removes the temp file and
    // reads "open temp file failed", "fchmod failed", "write failed", "fsync failed",
    // "close failed" or "atomic rename failed", then " (errno=N)".
    std::expected<void, std::string> replace(const std::string& name, std::string_view bytes) const;

    const std::filesystem::path& path() const { return path_; }

private:
    RelayStoreFolder(UniqueFD folder, std::filesystem::path path) : folder_(std::move(folder)), path_(std::move(path)) {}

    UniqueFD folder_;
    std::filesystem::path path_;
};

}  // namespace vazadar
