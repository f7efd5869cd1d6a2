#include "VazadarSessions/Sources/Antigravity/AntigravitySummaryScan.hpp"

#include "VazadarPlatform/Files/ReadOnlySQLiteBlob.hpp"

namespace vazadar {

namespace {

constexpr uint64_t maxSummaryBytes = 1024 * 1024;
constexpr int maxFields = 4096;

}  // namespace

AntigravitySummaryScan scanSummary(uint64_t length, const std::function<std::optional<uint8_t>(uint32_t)>& readByte) {
    if (length < 1 || length > maxSummaryBytes) return AntigravitySummaryScan::failed;
    uint64_t offset = 0;
    auto varint = [&](uint64_t& value) {
        value = 0;
        for (int shift = 0; shift <= 63; shift += 7) {
            if (offset >= length) return false;
            auto byte = readByte(static_cast<uint32_t>(offset));
            if (!byte) return false;
            ++offset;
            if (shift == 63 && *byte > 1) return false;
            value |= static_cast<uint64_t>(*byte & 0x7F) << shift;
            if ((*byte & 0x80) == 0) return true;
        }
        return false;
    };
    bool waits = false;
    int count = 0;
    while (offset < length) {
        if (++count > maxFields) return AntigravitySummaryScan::failed;
        uint64_t key = 0;
        if (!varint(key) || key < 8) return AntigravitySummaryScan::failed;
        uint64_t skip = 0;
        switch (key & 7) {
        case 0:
            if (!varint(skip)) return AntigravitySummaryScan::failed;
            skip = 0;
            break;
        case 1: skip = 8; break;
        case 5: skip = 4; break;
        case 2:
            if (!varint(skip) || skip > length - offset) return AntigravitySummaryScan::failed;
            if ((key >> 3) == 8 && skip != 0) waits = true;
            break;
        default: return AntigravitySummaryScan::failed;
        }
        if (skip > length - offset) return AntigravitySummaryScan::failed;
        offset += skip;
    }
    return waits ? AntigravitySummaryScan::yes : AntigravitySummaryScan::no;
}

AntigravitySummaryScan summaryWaitsForUser(ReadOnlySQLiteDatabase& db, int64_t rowID) {
    auto blob = ReadOnlySQLiteBlob::open(db, "conversation_summaries", "raw_summary", rowID);
    if (!blob) return AntigravitySummaryScan::failed;
    return scanSummary(blob->size(), [&](uint32_t offset) { return blob->byte(offset); });
}

}  // namespace vazadar
