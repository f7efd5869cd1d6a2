#pragma once
// The handle of a started child: its id, group and kernel start time tell it apart from any
// later process that reuses the id.
#include <cstdint>
#include <string>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

struct SpawnRecord {
    int32_t pid = 0;  // when sandboxed, bwrap's
    int32_t processGroupID = 0;
    uint64_t startTimeNanos = 0;
    bool disclaimApplied = false;  // started while this process was a child subreaper
    bool sandboxed = false;
    std::string executablePath;  // the program asked for, never bwrap

    bool operator==(const SpawnRecord&) const = default;
};

// An object of exactly the six field names; decoding needs all six and ignores others.
JSON toJSON(const SpawnRecord& record);
DecodeResult<SpawnRecord> fromJSON(const JSONIn& in, JSONTag<SpawnRecord>);

}  // namespace vazadar
