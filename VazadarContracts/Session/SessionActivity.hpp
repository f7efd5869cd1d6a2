#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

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

inline constexpr std::array<SessionActivity, 12> sessionActivityAllCases{
    SessionActivity::empty,     SessionActivity::starting,          SessionActivity::idle,
    SessionActivity::thinking,  SessionActivity::tool,              SessionActivity::streaming,
    SessionActivity::waitingPermission, SessionActivity::waitingQuestion, SessionActivity::done,
    SessionActivity::error,     SessionActivity::compacting,        SessionActivity::offline,
};

std::string_view toString(SessionActivity activity);
template <class E>
std::optional<E> fromString(std::string_view raw);
// Exact, case-sensitive raw value match.
template <>
std::optional<SessionActivity> fromString<SessionActivity>(std::string_view raw);

// waitingPermission and waitingQuestion.
constexpr bool isWaiting(SessionActivity a) {
    return a == SessionActivity::waitingPermission || a == SessionActivity::waitingQuestion;
}
// thinking, tool, streaming and compacting.
constexpr bool isWorking(SessionActivity a) {
    return a == SessionActivity::thinking || a == SessionActivity::tool || a == SessionActivity::streaming ||
           a == SessionActivity::compacting;
}

DecodeResult<SessionActivity> fromJSON(const JSONIn& in, JSONTag<SessionActivity>);
JSON toJSON(SessionActivity activity);

}  // namespace vazadar
