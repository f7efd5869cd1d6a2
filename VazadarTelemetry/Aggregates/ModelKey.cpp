#include "VazadarTelemetry/Aggregates/ModelKey.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const ModelKey& key) { return JSONObjectOut().put("agent", key.agent).put("model", key.model).take(); }

DecodeResult<ModelKey> fromJSON(const JSONIn& in, JSONTag<ModelKey>) {
    ModelKey key;
    VAZADAR_TRY_DECODE(key.agent, in.decode<std::string>("agent"));
    VAZADAR_TRY_DECODE(key.model, in.decode<std::string>("model"));
    return key;
}

}  // namespace vazadar
