#include "VazadarSessions/HookServer/TestControlRequest.hpp"

namespace vazadar {

std::string_view toString(TestControlAction action) {
    switch (action) {
    case TestControlAction::press: return "press";
    case TestControlAction::page: return "page";
    case TestControlAction::chord: return "chord";
    case TestControlAction::snapshot: return "snapshot";
    case TestControlAction::state: return "state";
    }
    return "state";
}

template <>
std::optional<TestControlAction> fromString<TestControlAction>(std::string_view raw) {
    for (auto a : testControlActionAllCases)
        if (toString(a) == raw) return a;
    return std::nullopt;
}

std::string_view httpMethod(TestControlAction action) { return action == TestControlAction::state ? "GET" : "POST"; }

}  // namespace vazadar
