#pragma once
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// What a session is doing now. Raw values are the case names.
enum class SessionActivity {
    empty,
    starting,
    idle,
    thinking,
    tool,
    streaming,
    waitingPermission,
    waitingQuestion,
    done,
    error,
    compacting,
    offline,
};

template <>
struct RawValueNames<SessionActivity> {
    static constexpr std::string_view typeName = "SessionActivity";
    static constexpr RawValueTable<SessionActivity, 12> table{{
        {SessionActivity::empty, "empty"},
        {SessionActivity::starting, "starting"},
        {SessionActivity::idle, "idle"},
        {SessionActivity::thinking, "thinking"},
        {SessionActivity::tool, "tool"},
        {SessionActivity::streaming, "streaming"},
        {SessionActivity::waitingPermission, "waitingPermission"},
        {SessionActivity::waitingQuestion, "waitingQuestion"},
        {SessionActivity::done, "done"},
        {SessionActivity::error, "error"},
        {SessionActivity::compacting, "compacting"},
        {SessionActivity::offline, "offline"},
    }};
};

inline constexpr auto sessionActivityAllCases = allCases<SessionActivity>;

// waitingPermission and waitingQuestion.
constexpr bool isWaiting(SessionActivity a) {
    return a == SessionActivity::waitingPermission || a == SessionActivity::waitingQuestion;
}
// thinking, tool, streaming and compacting.
constexpr bool isWorking(SessionActivity a) {
    return a == SessionActivity::thinking || a == SessionActivity::tool || a == SessionActivity::streaming ||
           a == SessionActivity::compacting;
}
// Starting, working or waiting: a session that stays listed however old its last event.
constexpr bool isActive(SessionActivity a) { return a == SessionActivity::starting || isWorking(a) || isWaiting(a); }

}  // namespace vazadar
