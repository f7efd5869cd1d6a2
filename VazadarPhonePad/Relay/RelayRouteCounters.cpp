#include "VazadarPhonePad/Relay/RelayRouteCounters.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const RelayRouteCounters& counters) {
    return JSON{{"lastRecvCtr", counters.lastRecvCtr}, {"nextSendCtr", counters.nextSendCtr}};
}

DecodeResult<RelayRouteCounters> fromJSON(const JSONIn& in, JSONTag<RelayRouteCounters>) {
    auto last = in.decode<uint64_t>("lastRecvCtr");
    if (!last) return std::unexpected(last.error());
    auto next = in.decode<uint64_t>("nextSendCtr");
    if (!next) return std::unexpected(next.error());
    return RelayRouteCounters{*next, *last};
}

}  // namespace vazadar
