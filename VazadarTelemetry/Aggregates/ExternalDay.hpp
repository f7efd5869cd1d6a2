#pragma once
// The day of all outside adapters together.
#include <cstdint>
#include <string>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Aggregates/IdentifierSet.hpp"

namespace vazadar {

struct ExternalDay {
    // Outside adapters the user has allowed, as of the latest sample.
    int64_t allowed = 0;
    // Anonymous identifiers of sessions of outside kinds.
    IdentifierSet sessions;
    // Minutes in which at least one session of an outside kind was busy.
    int64_t busyMin = 0;

    bool operator==(const ExternalDay&) const = default;
};

JSON toJSON(const ExternalDay& day);
DecodeResult<ExternalDay> fromJSON(const JSONIn& in, JSONTag<ExternalDay>);

}  // namespace vazadar
