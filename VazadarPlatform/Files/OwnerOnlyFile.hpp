#pragma once
// A log file only its owner may read: created 0600, never opened through a link, written
// from the start.
#include <filesystem>
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class OwnerOnlyFile {
public:
    // Opens `path` for writing (creating it 0600) and empties it; nothing when it is a link
    // or cannot be opened.
    static std::optional<OwnerOnlyFile> create(const std::filesystem::path& path);
    // mkdir -p where every created component ends 0700 whatever the umask; false when the
    // final folder is a link or not ours. Takes group and other access away from ours.
    static bool makeFolder(const std::filesystem::path& dir);

    // Writes all of `bytes`, retrying on EINTR.
    bool write(std::string_view bytes);

private:
    explicit OwnerOnlyFile(UniqueFD fd) : fd_(std::move(fd)) {}
    UniqueFD fd_;
};

}  // namespace vazadar
