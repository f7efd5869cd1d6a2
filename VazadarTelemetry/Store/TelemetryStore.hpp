#pragma once
// Reads, writes and removes telemetry.json, whole. The file holds this computer's usage
// history: it is written owner-only (0600 in a 0700 folder), atomically and synced.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "VazadarTelemetry/Store/TelemetryFile.hpp"

namespace vazadar {

class TelemetryStore {
public:
    static constexpr std::string_view fileName = "telemetry.json";
    // A larger file is not ours to read.
    static constexpr size_t maxFileBytes = 1024 * 1024;

    // The store of `directory`/telemetry.json; touches nothing on disk.
    explicit TelemetryStore(const std::filesystem::path& directory);

    const std::filesystem::path& url() const { return url_; }

    // The file's contents; the empty file when it is missing, a link, not regular, another
    // user's, over maxFileBytes, undecodable in any part, or of another version.
    TelemetryFile load() const;
    // Creates the folder when missing and replaces the file. The error is a whole sentence;
    // the file on disk is then unchanged.
    std::expected<void, std::string> save(const TelemetryFile& file) const;
    // Removes the file; a missing file is an error too.
    std::expected<void, std::string> remove() const;

private:
    std::filesystem::path url_;
};

}  // namespace vazadar
