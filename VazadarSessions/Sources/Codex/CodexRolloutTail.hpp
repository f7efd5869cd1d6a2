#pragma once
// The read state of one rollout file.
#include <cstdint>
#include <optional>
#include <string>

namespace vazadar {

struct CodexRolloutTail {
    // A different inode means the file was replaced.
    uint64_t inode = 0;
    // Bytes of the file consumed so far.
    uint64_t offset = 0;
    // An incomplete last line, carried to the next read.
    std::string partial;
    // The rest of an overlong line is being dropped up to its newline.
    bool skippingLine = false;
    std::optional<std::string> threadID;
    // Another file is the thread's primary rollout; this one's content is skipped.
    bool secondary = false;

    bool operator==(const CodexRolloutTail&) const = default;
};

}  // namespace vazadar
