#pragma once
// One built-in agent's day.
#include <cstdint>
#include <string>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Aggregates/IdentifierSet.hpp"

namespace vazadar {

struct AgentDay {
    // The agent was switched on at the latest sample.
    bool enabled = false;
    // Anonymous identifiers of the agent's sessions seen this day.
    IdentifierSet sessions;
    // The most live sessions of the agent seen in one sample.
    int64_t maxConcurrent = 0;
    // Minutes in which at least one of the agent's sessions was busy.
    int64_t busyMin = 0;
    // Anonymous identifiers of the subagents of the agent's sessions.
    IdentifierSet subagents;

    bool operator==(const AgentDay&) const = default;
};

JSON toJSON(const AgentDay& day);
DecodeResult<AgentDay> fromJSON(const JSONIn& in, JSONTag<AgentDay>);

}  // namespace vazadar
