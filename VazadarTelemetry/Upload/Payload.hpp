#pragma once
// The upload form of one day: sets become counts, counts are capped, dictionaries carry
// exactly the names the telemetry service knows, model rows are sorted and limited and the
// settings are sanitized. The body is compact JSON with sorted keys and unescaped slashes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Aggregates/DayAggregate.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecord.hpp"
#include "VazadarTelemetry/Identity/MachineIDSource.hpp"

namespace vazadar {

struct Payload {
    struct AgentOut {
        bool enabled = false;
        int64_t sessions = 0;
        int64_t maxConcurrent = 0;
        int64_t busyMin = 0;
        int64_t subagents = 0;
        bool operator==(const AgentOut&) const = default;
    };
    struct ExternalOut {
        int64_t allowed = 0;
        int64_t sessions = 0;
        int64_t busyMin = 0;
        bool operator==(const ExternalOut&) const = default;
    };
    struct ModelOut {
        std::string agent;
        std::string model;
        int64_t sessions = 0;
        int64_t busyMin = 0;
        bool operator==(const ModelOut&) const = default;
    };
    // A body within the size limit and the ids of the exit records it carries, in order.
    struct Body {
        std::string bytes;
        std::vector<std::string> exitIDs;
        bool operator==(const Body&) const = default;
    };

    static constexpr int64_t version = 1;
    static constexpr size_t maxBodyBytes = 8192;
    static constexpr size_t maxModelRows = 16;

    // The day to send, with the settings the caller chose for it.
    DayAggregate day;
    // The machine identifier and where it came from.
    std::string mid;
    MachineIDSource idSrc = MachineIDSource::local;
    // The day is still in progress.
    bool partial = false;
    // Developer mode is on.
    bool dev = false;
    // Exit and crash records that travel with this body.
    std::vector<ExitRecord> exits;

    // The whole body; fails only on a value JSON cannot hold.
    EncodeResult<std::string> encoded() const;

    // The body within maxBodyBytes: while it is too long, the first exit record that still
    // has frames or images loses both, then whole records go, oldest first. Nothing when
    // encoding fails or the body is too long even without exit records.
    static std::optional<Body> bounded(const Payload& payload);
};

// Exactly one entry per name: the input's value for it (0 when missing), at most
// DayAggregate::maxCount. Other names of the input are dropped.
std::map<std::string, int64_t> cappedCounts(const std::map<std::string, int64_t>& counts, std::span<const std::string_view> names);

JSON toJSON(const Payload& payload);
JSON toJSON(const Payload::AgentOut& row);
JSON toJSON(const Payload::ExternalOut& row);
JSON toJSON(const Payload::ModelOut& row);

}  // namespace vazadar
