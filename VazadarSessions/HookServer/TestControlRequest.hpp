#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// Actions of the test-control route.
enum class TestControlAction { press, page, chord, snapshot, state };

inline constexpr std::array<TestControlAction, 5> testControlActionAllCases{
    TestControlAction::press, TestControlAction::page, TestControlAction::chord, TestControlAction::snapshot,
    TestControlAction::state};

std::string_view toString(TestControlAction action);
// Exact, case-sensitive match of the raw value.
template <class E>
std::optional<E> fromString(std::string_view raw);
template <>
std::optional<TestControlAction> fromString<TestControlAction>(std::string_view raw);
// "GET" for state, "POST" for every other action.
std::string_view httpMethod(TestControlAction action);

inline void hashInto(Hasher& h, TestControlAction action) { h.combine(toString(action)); }

struct TestControlRequest {
    TestControlAction action = TestControlAction::state;
    std::string body;  // bytes exactly as received

    bool operator==(const TestControlRequest&) const = default;
};

inline void hashInto(Hasher& h, const TestControlRequest& v) {
    h.combine(toString(v.action));
    h.combineWord(v.body.size());
    for (unsigned char c : v.body) h.combineWord(c);
}

struct TestControlTiming {
    static constexpr double replyTimeout = 30.0;
};

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TestControlRequest);
