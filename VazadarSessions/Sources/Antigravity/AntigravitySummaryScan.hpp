#pragma once
// Whether a conversation waits for the user: a non-empty length-delimited field 8 at the top
// level of its "raw_summary" record. Reads keys and lengths only, one byte at a time.
#include <cstdint>
#include <functional>
#include <optional>

namespace vazadar {

class ReadOnlySQLiteDatabase;

enum class AntigravitySummaryScan { yes, no, failed };

// The scan of row `rowID`'s blob; failed when it cannot be opened (a NULL value included).
AntigravitySummaryScan summaryWaitsForUser(ReadOnlySQLiteDatabase& db, int64_t rowID);
// The scan over a byte source of `length` bytes.
AntigravitySummaryScan scanSummary(uint64_t length, const std::function<std::optional<uint8_t>(uint32_t)>& readByte);

}  // namespace vazadar
