#include "VazadarTelemetry/Aggregates/AgentDay.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Aggregates/IdentifierSet.hpp"

namespace vazadar {

JSON toJSON(const AgentDay& day) {
    return JSONObjectOut()
        .put("enabled", day.enabled)
        .put("sessions", identifierArray(day.sessions))
        .put("maxConcurrent", day.maxConcurrent)
        .put("busyMin", day.busyMin)
        .put("subagents", identifierArray(day.subagents))
        .take();
}

DecodeResult<AgentDay> fromJSON(const JSONIn& in, JSONTag<AgentDay>) {
    AgentDay day;
    VAZADAR_TRY_DECODE(day.enabled, in.decode<bool>("enabled"));
    VAZADAR_TRY_DECODE(day.sessions, decodeIdentifierSet(in, "sessions"));
    VAZADAR_TRY_DECODE(day.maxConcurrent, in.decode<int64_t>("maxConcurrent"));
    VAZADAR_TRY_DECODE(day.busyMin, in.decode<int64_t>("busyMin"));
    VAZADAR_TRY_DECODE(day.subagents, decodeIdentifierSet(in, "subagents"));
    return day;
}

}  // namespace vazadar
