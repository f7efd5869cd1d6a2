#pragma once
// What went wrong in the phone pad module.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class PadFailure {
    // The peer broke the framing or payload rules, or a record did not fit its limits.
    protocolViolation,
    // A bounded queue or table is full.
    capacity,
    // A file, trust entry or identity could not be stored or is missing.
    persistence,
};

template <>
struct RawValueNames<PadFailure> {
    static constexpr std::string_view typeName = "PadFailure";
    static constexpr RawValueTable<PadFailure, 3> table{{
        {PadFailure::protocolViolation, "protocolViolation"},
        {PadFailure::capacity, "capacity"},
        {PadFailure::persistence, "persistence"},
    }};
};

}  // namespace vazadar
