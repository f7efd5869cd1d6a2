#pragma once
// The leading part of a child's output file, read back without reading the rest.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vazadar {

struct BoundedOutput {
    std::string text;
    bool truncated = false;  // the file held more bytes than the limit

    bool operator==(const BoundedOutput&) const = default;

    // At most `limitBytes` leading bytes as UTF-8 text; empty when they are not valid UTF-8
    // (a cut inside a character included), when the file cannot be read, or for a limit below 1.
    static BoundedOutput read(const std::filesystem::path& file, int64_t limitBytes);
};

}  // namespace vazadar
