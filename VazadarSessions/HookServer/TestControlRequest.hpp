#pragma once
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// Actions of the test-control route.
enum class TestControlAction { press, page, chord, snapshot, state };

template <>
struct RawValueNames<TestControlAction> {
    static constexpr std::string_view typeName = "TestControlAction";
    static constexpr RawValueTable<TestControlAction, 5> table{{
        {TestControlAction::press, "press"},
        {TestControlAction::page, "page"},
        {TestControlAction::chord, "chord"},
        {TestControlAction::snapshot, "snapshot"},
        {TestControlAction::state, "state"},
    }};
};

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
