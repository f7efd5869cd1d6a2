#pragma once
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// A remark attached to a session. Raw values are the case names.
enum class SessionQualifier { hostDisconnected, hooksNotReceived, finalTextOnly, answerOnScreen };

template <>
struct RawValueNames<SessionQualifier> {
    static constexpr std::string_view typeName = "SessionQualifier";
    static constexpr RawValueTable<SessionQualifier, 4> table{{
        {SessionQualifier::hostDisconnected, "hostDisconnected"},
        {SessionQualifier::hooksNotReceived, "hooksNotReceived"},
        {SessionQualifier::finalTextOnly, "finalTextOnly"},
        {SessionQualifier::answerOnScreen, "answerOnScreen"},
    }};
};

// "Host disconnected", "Hooks not received", "Remote · final text only", "Answer on screen".
std::string_view title(SessionQualifier qualifier);

// The host value of every session on this machine; any other host names a remote host.
inline constexpr std::string_view localHost = "local";

}  // namespace vazadar
