#pragma once
// Work a feature has accepted and not finished.
#include <cstdint>
#include <optional>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct AcceptedWorkProjection {
    std::optional<int64_t> running;
    std::optional<int64_t> queued;
    std::optional<int64_t> deliveries;
    std::optional<int64_t> indexing;

    // Nothing when the value is not an object or a member has another type.
    static std::optional<AcceptedWorkProjection> decode(const JSONValue& json);
    // No count present and above 0.
    bool isIdle() const;

    bool operator==(const AcceptedWorkProjection&) const = default;
};

}  // namespace vazadar
