#include "VazadarSessions/Pane/PaneInputResult.hpp"

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

std::string paneJSONString(std::string_view text) {
    auto encoded = JSONValue(text).sortedJSONData();
    // A string always encodes; invalid UTF-8 is the only way to fail.
    return encoded ? *encoded : std::string("\"\"");
}

PaneInputResult PaneInputResult::ok(uint64_t epoch, bool dispatched) {
    return {200, std::string("{\"ok\":true,\"dispatched\":") + (dispatched ? "true" : "false") +
                     ",\"epoch\":" + std::to_string(epoch) + "}"};
}

PaneInputResult PaneInputResult::staleEpoch(uint64_t epoch) {
    return {409, "{\"error\":\"stale_epoch\",\"epoch\":" + std::to_string(epoch) + "}"};
}

PaneInputResult PaneInputResult::hostNotReady(std::string_view hostState) {
    return {403, "{\"error\":\"host_not_ready\",\"hostState\":" + paneJSONString(hostState) + "}"};
}

PaneInputResult PaneInputResult::error(std::string_view reason) {
    return {400, "{\"error\":" + paneJSONString(reason) + "}"};
}

PaneInputResult PaneInputResult::forbidden(std::string_view reason) {
    return {403, "{\"error\":" + paneJSONString(reason) + "}"};
}

}  // namespace vazadar
