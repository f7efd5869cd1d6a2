#pragma once
// Work the tracker and its sources did so far.
#include <cstdint>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptReader.hpp"

namespace vazadar {

struct TrackerWorkCounts {
    int64_t snapshotBuilds = 0;
    int64_t publications = 0;
    int64_t trailingReads = 0;
    ClaudeTranscriptReader::WorkCounts transcript;
    bool operator==(const TrackerWorkCounts&) const = default;
};

}  // namespace vazadar
