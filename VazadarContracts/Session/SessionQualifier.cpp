#include "VazadarContracts/Session/SessionQualifier.hpp"

#include "VazadarPlatform/JSON/RawValueEnumCoding.hpp"

namespace vazadar {

std::string_view toString(SessionQualifier qualifier) {
    switch (qualifier) {
        case SessionQualifier::hostDisconnected: return "hostDisconnected";
        case SessionQualifier::hooksNotReceived: return "hooksNotReceived";
        case SessionQualifier::finalTextOnly: return "finalTextOnly";
        case SessionQualifier::answerOnScreen: return "answerOnScreen";
    }
    return "hostDisconnected";
}

template <>
std::optional<SessionQualifier> fromString<SessionQualifier>(std::string_view raw) {
    for (SessionQualifier q : sessionQualifierAllCases) {
        if (toString(q) == raw) return q;
    }
    return std::nullopt;
}

std::string_view title(SessionQualifier qualifier) {
    switch (qualifier) {
        case SessionQualifier::hostDisconnected: return "Host disconnected";
        case SessionQualifier::hooksNotReceived: return "Hooks not received";
        case SessionQualifier::finalTextOnly: return "Remote \u00B7 final text only";
        case SessionQualifier::answerOnScreen: return "Answer on screen";
    }
    return "";
}

DecodeResult<SessionQualifier> fromJSON(const JSONIn& in, JSONTag<SessionQualifier>) {
    return detail::decodeRawValueEnum<SessionQualifier>(in, "SessionQualifier", fromString<SessionQualifier>);
}

JSON toJSON(SessionQualifier qualifier) { return JSON(std::string(toString(qualifier))); }

}  // namespace vazadar
