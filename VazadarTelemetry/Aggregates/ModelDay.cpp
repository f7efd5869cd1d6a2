#include "VazadarTelemetry/Aggregates/ModelDay.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Aggregates/IdentifierSet.hpp"

namespace vazadar {

JSON toJSON(const ModelDay& day) { return JSONObjectOut().put("sessions", identifierArray(day.sessions)).put("busyMin", day.busyMin).take(); }

DecodeResult<ModelDay> fromJSON(const JSONIn& in, JSONTag<ModelDay>) {
    ModelDay day;
    VAZADAR_TRY_DECODE(day.sessions, decodeIdentifierSet(in, "sessions"));
    VAZADAR_TRY_DECODE(day.busyMin, in.decode<int64_t>("busyMin"));
    return day;
}

}  // namespace vazadar
