#pragma once
// The update helper's command line: its own path and nine arguments. The application builds
// the vector through the same parser the helper uses, so it never quits for a helper that
// would refuse its command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct UpdateHandoffArguments {
    static constexpr size_t entryCount = 10;

    std::filesystem::path helper;
    int32_t applicationPID = 0;
    std::filesystem::path candidate;
    std::filesystem::path installed;
    std::string version;
    std::filesystem::path mountPoint;
    std::filesystem::path launchAcknowledgement;
    // The decoded bytes of entry 7: the running install's requirement data.
    std::string identity;
    std::filesystem::path snapshot;
    std::filesystem::path quitAcknowledgement;

    // Nothing unless there are exactly ten entries, entry 1 is a 32-bit decimal of at least 2
    // (an optional sign, digits only) and entry 7 is strict base64.
    static std::optional<UpdateHandoffArguments> parse(const std::vector<std::string>& entries);
    // The ten entries, identity in base64.
    std::vector<std::string> entries() const;
    // The cache folder: the snapshot's folder.
    std::filesystem::path cacheFolder() const { return snapshot.parent_path(); }
    // Entry 3 is the channel's install folder; entries 5, 6 and 9 lie directly in the cache
    // folder; entry 9 is a "released-" file reached through no link.
    bool pathsAreValid(const std::filesystem::path& installedAppPath) const;

    bool operator==(const UpdateHandoffArguments&) const = default;
};

}  // namespace vazadar
