#pragma once
// The body of every 200 answer to GET /v1/pane/state: host state, counters, flags, layout
// and the tiles as base64 JPEGs, whole or as a delta since a sequence number.
#include <cstdint>
#include <string>

namespace vazadar {

class PanePublishedState;

struct PaneStateDocument {
    PaneStateDocument() = delete;

    // Compact JSON, keys sorted at every level, "/" unescaped; "{}" if it cannot be written.
    static std::string build(const PanePublishedState& state, uint64_t afterSeq);
};

}  // namespace vazadar
