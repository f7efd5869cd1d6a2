#pragma once
// Why the Away engine lets go of a held request; the raw values are the wire names the
// phone receives.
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
        {AwayReleaseReason::answeredOnMac, "answered_on_mac"},
        {AwayReleaseReason::answeredRemotely, "answered_remotely"},
        {AwayReleaseReason::replaced, "replaced"},
        {AwayReleaseReason::expired, "expired"},
        {AwayReleaseReason::userReturned, "user_returned"},
        {AwayReleaseReason::sessionEnded, "session_ended"},
        {AwayReleaseReason::awayDisabled, "away_disabled"},
        {AwayReleaseReason::relayFailed, "relay_failed"},
        {AwayReleaseReason::lanReturned, "lan_returned"},
    }};
};

}  // namespace vazadar
