#pragma once
// How long termination waits after SIGTERM and after SIGKILL, and how often it looks.
#include <cstdint>

namespace vazadar {

struct TerminationPolicy {
    double termGraceSeconds = 5.0;
    double killGraceSeconds = 5.0;
    int64_t pollIntervalMs = 20;

    bool operator==(const TerminationPolicy&) const = default;

    static const TerminationPolicy standard;
};

inline const TerminationPolicy TerminationPolicy::standard{};

}  // namespace vazadar
