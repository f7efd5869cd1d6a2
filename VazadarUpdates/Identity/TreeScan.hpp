#pragma once
// A walk of an installed tree through open descriptors, never through a link: every folder and
// regular file with its mode, size and (for files) SHA-256. Links, special files, setuid and
// setgid bits, too many entries or too many bytes refuse the tree.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "VazadarUpdates/State/UpdateFailure.hpp"

namespace vazadar {

struct TreeEntry {
    // Relative, "/"-separated.
    std::string path;
    bool directory = false;
    // Permission bits.
    uint32_t mode = 0;
    int64_t size = 0;
    // Lower-case hex; empty for folders.
    std::string sha256;
    uint32_t owner = 0;
    uint64_t device = 0;

    bool operator==(const TreeEntry&) const = default;
};

struct TreeScan {
    static constexpr size_t maximumEntries = 10000;
    static constexpr int64_t maximumBytes = 536870912;

    // Relative paths left out (with everything below them).
    std::set<std::string> excluded;
    bool hashFiles = true;

    // Sorted by path. "Only regular files and directories are allowed inside replacement
    // bundles" for a link or a special file, "Expanded app exceeds update staging limit" past
    // the limits; other errors are errno.
    std::expected<std::vector<TreeEntry>, UpdateFailure> scan(const std::filesystem::path& root, int64_t byteLimit = maximumBytes) const;
};

}  // namespace vazadar
