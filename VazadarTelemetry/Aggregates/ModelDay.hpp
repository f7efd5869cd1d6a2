#pragma once
// One model's day: the anonymous identifiers of the sessions that used it and its busy minutes.
#include <cstdint>
#include <string>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Aggregates/IdentifierSet.hpp"

namespace vazadar {

struct ModelDay {
    IdentifierSet sessions;
    // Minutes in which a busy session of the agent used the model.
    int64_t busyMin = 0;

    bool operator==(const ModelDay&) const = default;
};

JSON toJSON(const ModelDay& day);
DecodeResult<ModelDay> fromJSON(const JSONIn& in, JSONTag<ModelDay>);

}  // namespace vazadar
