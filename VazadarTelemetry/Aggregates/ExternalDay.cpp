#include "VazadarTelemetry/Aggregates/ExternalDay.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Aggregates/IdentifierSet.hpp"

namespace vazadar {

JSON toJSON(const ExternalDay& day) {
    return JSONObjectOut().put("allowed", day.allowed).put("sessions", identifierArray(day.sessions)).put("busyMin", day.busyMin).take();
}

DecodeResult<ExternalDay> fromJSON(const JSONIn& in, JSONTag<ExternalDay>) {
    ExternalDay day;
    VAZADAR_TRY_DECODE(day.allowed, in.decode<int64_t>("allowed"));
    VAZADAR_TRY_DECODE(day.sessions, decodeIdentifierSet(in, "sessions"));
    VAZADAR_TRY_DECODE(day.busyMin, in.decode<int64_t>("busyMin"));
    return day;
}

}  // namespace vazadar
