#include "VazadarContracts/Session/SessionActivity.hpp"

#include "VazadarPlatform/JSON/RawValueEnumCoding.hpp"

namespace vazadar {

std::string_view toString(SessionActivity activity) {
    switch (activity) {
        case SessionActivity::empty: return "empty";
        case SessionActivity::starting: return "starting";
        case SessionActivity::idle: return "idle";
        case SessionActivity::thinking: return "thinking";
        case SessionActivity::tool: return "tool";
        case SessionActivity::streaming: return "streaming";
        case SessionActivity::waitingPermission: return "waitingPermission";
        case SessionActivity::waitingQuestion: return "waitingQuestion";
        case SessionActivity::done: return "done";
        case SessionActivity::error: return "error";
        case SessionActivity::compacting: return "compacting";
        case SessionActivity::offline: return "offline";
    }
    return "empty";
}

template <>
std::optional<SessionActivity> fromString<SessionActivity>(std::string_view raw) {
    for (SessionActivity a : sessionActivityAllCases) {
        if (toString(a) == raw) return a;
    }
    return std::nullopt;
}

DecodeResult<SessionActivity> fromJSON(const JSONIn& in, JSONTag<SessionActivity>) {
    return detail::decodeRawValueEnum<SessionActivity>(in, "SessionActivity", fromString<SessionActivity>);
}

JSON toJSON(SessionActivity activity) { return JSON(std::string(toString(activity))); }

}  // namespace vazadar
