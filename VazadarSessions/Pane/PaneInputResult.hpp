#pragma once
// The answer to one pane input command: the HTTP status and the whole JSON body.
#include <cstdint>
#include <string>
#include <string_view>

namespace vazadar {

struct PaneInputResult {
    int status = 200;
    std::string body;

    static PaneInputResult ok(uint64_t epoch, bool dispatched);
    static PaneInputResult staleEpoch(uint64_t epoch);
    // The texts go through the JSON string encoder, so no quote in them can break the body.
    static PaneInputResult hostNotReady(std::string_view hostState);
    static PaneInputResult error(std::string_view reason);
    static PaneInputResult forbidden(std::string_view reason);

    bool operator==(const PaneInputResult&) const = default;
};

// `text` as a JSON string literal, quotes included.
std::string paneJSONString(std::string_view text);

}  // namespace vazadar
