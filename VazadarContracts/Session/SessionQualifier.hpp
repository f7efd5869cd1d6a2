#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

// A remark attached to a session. Raw values are the case names.
enum class SessionQualifier { hostDisconnected, hooksNotReceived, finalTextOnly, answerOnScreen };

inline constexpr std::array<SessionQualifier, 4> sessionQualifierAllCases{
    SessionQualifier::hostDisconnected, SessionQualifier::hooksNotReceived,
    SessionQualifier::finalTextOnly, SessionQualifier::answerOnScreen,
};

std::string_view toString(SessionQualifier qualifier);
template <class E>
std::optional<E> fromString(std::string_view raw);
// Exact, case-sensitive raw value match.
template <>
std::optional<SessionQualifier> fromString<SessionQualifier>(std::string_view raw);

// "Host disconnected", "Hooks not received", "Remote · final text only", "Answer on screen".
std::string_view title(SessionQualifier qualifier);

DecodeResult<SessionQualifier> fromJSON(const JSONIn& in, JSONTag<SessionQualifier>);
JSON toJSON(SessionQualifier qualifier);

// The host value of every session on this machine; any other host names a remote host.
inline constexpr std::string_view localHost = "local";

}  // namespace vazadar
