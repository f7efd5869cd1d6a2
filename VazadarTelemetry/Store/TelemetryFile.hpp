#pragma once
// The contents of telemetry.json: the kept days, the running marker, the server's stop, the
// last accepted partial upload at termination and the exit records waiting for upload.
#include <cstdint>
#include <optional>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Aggregates/DayAggregate.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecord.hpp"

namespace vazadar {

struct TelemetryFile {
    static constexpr int64_t currentVersion = 1;

    int64_t v = currentVersion;
    std::vector<DayAggregate> days;
    // A run is in progress; cleared by an orderly termination.
    bool running = false;
    // No upload before this moment.
    std::optional<Date> stopUntil;
    std::optional<Date> lastPartialAt;
    std::optional<std::vector<ExitRecord>> exits;

    bool operator==(const TelemetryFile&) const = default;
};

// Dates are seconds since 1970; absent optionals are left out. Decoding fails on any bad day
// or exit record: the file is read whole or not at all.
JSON toJSON(const TelemetryFile& file);
DecodeResult<TelemetryFile> fromJSON(const JSONIn& in, JSONTag<TelemetryFile>);

}  // namespace vazadar
