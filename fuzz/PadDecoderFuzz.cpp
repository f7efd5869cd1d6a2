// Phone pad bytes through the record decoder in random chunkings: whatever the cuts, the
// records, the fault and the bytes left over must match one whole-stream feed, and the
// records must encode to bytes that decode to them again.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPhonePad/Wire/PadDecoder.hpp"

using vazadar::PadDecoder;
using vazadar::PadRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes seed the chunk sizes; the rest is the stream.
    uint32_t seed = (uint32_t{data[0]} << 8) | data[1];
    std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (stream.size() > PadRecord::maxFramedBytes) return 0;  // refused whole, accepted in pieces

    PadDecoder whole;
    auto once = whole.feed(stream);

    PadDecoder pieces;
    std::vector<PadRecord> seen;
    bool failed = false;
    size_t at = 0;
    while (at < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const size_t length = 1 + (seed >> 16) % 97;
        auto records = pieces.feed(stream.substr(at, length));
        at += std::min(length, stream.size() - at);
        if (!records) {
            failed = true;
            break;
        }
        seen.insert(seen.end(), records->begin(), records->end());
    }

    if (once.has_value() == failed) std::abort();
    if (!once) return 0;
    if (seen != *once || pieces.buffer() != whole.buffer()) std::abort();
    std::string encoded;
    for (const PadRecord& record : *once) record.encodeInto(encoded);
    PadDecoder again;
    auto reread = again.feed(encoded);
    if (!reread || *reread != *once || !again.buffer().empty()) std::abort();
    return 0;
}
