#pragma once
// Why the Away engine lets go of a held request.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class AwayReleaseReason {
    answeredOnMac,
    answeredRemotely,
    replaced,
    expired,
    userReturned,
    sessionEnded,
    awayDisabled,
    relayFailed,
    lanReturned,
};

template <>
struct RawValueNames<AwayReleaseReason> {
    static constexpr std::string_view typeName = "AwayReleaseReason";
    static constexpr RawValueTable<AwayReleaseReason, 9> table{{
        {AwayReleaseReason::answeredOnMac, "answeredOnMac"},
        {AwayReleaseReason::answeredRemotely, "answeredRemotely"},
        {AwayReleaseReason::replaced, "replaced"},
        {AwayReleaseReason::expired, "expired"},
        {AwayReleaseReason::userReturned, "userReturned"},
        {AwayReleaseReason::sessionEnded, "sessionEnded"},
        {AwayReleaseReason::awayDisabled, "awayDisabled"},
        {AwayReleaseReason::relayFailed, "relayFailed"},
        {AwayReleaseReason::lanReturned, "lanReturned"},
    }};
};

}  // namespace vazadar
