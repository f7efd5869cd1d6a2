#pragma once
// The capability levels a phone announces in its hello; each absent when not announced.
#include <cstdint>
#include <optional>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct PadCapabilities {
    std::optional<int64_t> relay;
    std::optional<int64_t> approve;
    std::optional<int64_t> lanAnswer;

    // From "relay", "approve" and "lanAnswer": nothing at all when any present level is not a
    // whole number above 0. Other keys are ignored.
    static std::optional<PadCapabilities> fromJSON(const JSONValue& object);
    // Only the announced levels, as numbers.
    JSONValue::Object jsonObject() const;

    bool supportsRelay() const;
    bool supportsApprove() const;
    bool supportsLanAnswer() const;

    bool operator==(const PadCapabilities&) const = default;
};

inline void hashInto(Hasher& h, const PadCapabilities& c) { h.combineAll(c.relay, c.approve, c.lanAnswer); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadCapabilities);
