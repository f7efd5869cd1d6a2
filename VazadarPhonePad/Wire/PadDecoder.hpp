#pragma once
// The receiving side of one phone pad stream: cuts whole records out of the bytes as they
// arrive, in any chunking. Frame lengths are checked as soon as 4 bytes are buffered and the
// per-type limits at 5, so an oversized record is refused before its payload arrives.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPhonePad/Wire/PadFailure.hpp"
#include "VazadarPhonePad/Wire/PadRecord.hpp"

namespace vazadar {

class PadDecoder {
public:
    // Every record the buffer now completes, in stream order. Records of unassigned types are
    // skipped; every other payload but a frame's must be one JSON object. Any fault gives
    // protocolViolation and no records: the buffer then keeps the bytes from the faulty
    // record on. A chunk larger than the largest framed record leaves the buffer as it was.
    std::expected<std::vector<PadRecord>, PadFailure> feed(std::string_view chunk);

    // Received bytes not yet consumed: at most one partial record.
    const std::string& buffer() const { return buffer_; }

private:
    std::string buffer_;
};

}  // namespace vazadar
