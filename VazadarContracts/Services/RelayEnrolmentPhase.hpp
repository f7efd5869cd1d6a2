#pragma once
// Where a relay enrolment stands; the relay adds its further phases.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class RelayEnrolmentPhase { idle };

template <>
struct RawValueNames<RelayEnrolmentPhase> {
    static constexpr std::string_view typeName = "RelayEnrolmentPhase";
    static constexpr RawValueTable<RelayEnrolmentPhase, 1> table{{
        {RelayEnrolmentPhase::idle, "idle"},
    }};
};

}  // namespace vazadar
