// Feeds arbitrary bytes to vazadar-mcp's strict scanner as a request line, a welcome line and
// a registration file, and checks what it promises: a request's raw id is itself one valid
// value that names itself, picked members are valid values, and escaped text holds no
// control bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vazadar-mcp/PendingIDLedger.hpp"
#include "vazadar-mcp/StrictJSONScanner.hpp"

using vazadar::mcp::ParsedRequest;
using vazadar::mcp::PendingIDLedger;
using vazadar::mcp::StrictJSONScanner;

namespace {

bool wholeValue(std::string_view text) {
    StrictJSONScanner scanner(text);
    if (!scanner.skipValue(1)) return false;
    scanner.skipWhitespace();
    return scanner.atEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ParsedRequest request = StrictJSONScanner::parseRequest(bytes);
    if (request.kind == ParsedRequest::Kind::request && request.id) {
        // Replacement of invalid UTF-8 may change a string id's bytes, never its validity.
        if (!wholeValue(*request.id)) std::abort();
        PendingIDLedger ledger;
        if (ledger.admit(*request.id)) {
            if (ledger.pendingIndex(*request.id) != 0u) std::abort();
            ledger.release(*request.id);
            if (ledger.count() != 0 || ledger.totalBytes() != 0) std::abort();
        }
    }
    if (auto picked = StrictJSONScanner::pickMembers(bytes, {"id", "type", "protocol", "secret"})) {
        for (const auto& [key, raw] : *picked)
            if (!wholeValue(raw)) std::abort();
    }
    for (char c : StrictJSONScanner::jsonEscape(bytes))
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    StrictJSONScanner scanner(bytes);
    (void)scanner.decodeString();
    return 0;
}
