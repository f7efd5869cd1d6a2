#pragma once
// The byte labels that separate the relay's key schedule and its enrolment transcripts: UTF-8
// text without a terminator, the same on the Mac and the phone.
#include <string_view>

namespace vazadar::RelayProtocolLabels {

// Written into the key-schedule transcript, whose SHA-256 digest salts both derivations.
inline constexpr std::string_view base = "vazadar-relay/2";
// HKDF info of the 32-byte authentication key.
inline constexpr std::string_view authenticationKey = "vazadar-relay/2/auth";
// HKDF info of the 32-byte message key.
inline constexpr std::string_view messageKey = "vazadar-relay/2/msg";
// First bytes of an enrolment offer's transcript.
inline constexpr std::string_view offer = "vazadar-relay-offer/1";
// First bytes of an enrolment claim's transcript.
inline constexpr std::string_view claim = "vazadar-relay-claim/1";

static_assert(base.size() == 15 && authenticationKey.size() == 20 && messageKey.size() == 19);
static_assert(offer.size() == 21 && claim.size() == 21);

}  // namespace vazadar::RelayProtocolLabels
