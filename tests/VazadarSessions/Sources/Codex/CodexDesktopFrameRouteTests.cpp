// The route of frames the desktop bus source cannot decode.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/FrameRouteScanner.hpp"

namespace vazadar {
namespace {

struct Route {
    bool valid;
    std::optional<std::string> type, method;
    std::optional<int64_t> version;
    std::optional<std::string> conversationID, hostID;
    bool operator==(const Route&) const = default;
};

Route routeOf(const FrameRouteScanner& s) {
    return {s.valid(), s.type(), s.method(), s.version(), s.conversationID(), s.hostID()};
}

Route scan(std::string_view text) {
    FrameRouteScanner scanner;
    scanner.feed(text);
    return routeOf(scanner);
}

const std::string stateChange = "broadcast";
const std::string method = "thread-stream-state-changed";

TEST(FrameRouteScanner, LearnsTheRouteOfAFrame) {
    struct Case {
        const char* name;
        std::string text;
        Route route;
    };
    const std::vector<Case> cases = {
        {"members in order",
         R"({"type":"broadcast","method":"thread-stream-state-changed","version":11,"params":{"conversationId":"T","hostId":"local","change":{"x":[1,2]}}})",
         {true, stateChange, method, 11, "T", "local"}},
        {"members in another order",
         R"({"params":{"hostId":"local","conversationId":"T"},"version":11,"method":"thread-stream-state-changed","type":"broadcast"})",
         {true, stateChange, method, 11, "T", "local"}},
        {"version as a string", R"({"version":"11","type":"broadcast"})", {true, stateChange, {}, {}, {}, {}}},
        {"version 11.0", R"({"version":11.0})", {true, {}, {}, {}, {}, {}}},
        {"negative version", R"({"version":-3})", {true, {}, {}, -3, {}, {}}},
        {"type inside params", R"({"params":{"type":"broadcast"}})", {true, {}, {}, {}, {}, {}}},
        {"escaped conversation id", R"({"params":{"conversationId":"\u0054\"1"}})", {true, {}, {}, {}, "T\"1", {}}},
        {"two different conversation ids", R"({"params":{"conversationId":"A","conversationId":"B"}})",
         {false, {}, {}, {}, "B", {}}},
        {"array positions add nothing to a path", R"([{"type":"broadcast"}])", {true, stateChange, {}, {}, {}, {}}},
        {"plain text", "hello", {true, {}, {}, {}, {}, {}}},
        {"closing bracket at the top", "}", {false, {}, {}, {}, {}, {}}},
        {"a key of 2000 bytes", "{\"" + std::string(2000, 'k') + "\":1}", {false, {}, {}, {}, {}, {}}},
        {"64 nested arrays", std::string(64, '[') + std::string(64, ']'), {true, {}, {}, {}, {}, {}}},
        {"65 nested arrays", std::string(65, '[') + std::string(65, ']'), {false, {}, {}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan(c.text), c.route);
        FrameRouteScanner byteByByte;
        for (char b : c.text) byteByByte.feed(std::string_view(&b, 1));
        EXPECT_EQ(routeOf(byteByByte), c.route);
    }
}

}  // namespace
}  // namespace vazadar
