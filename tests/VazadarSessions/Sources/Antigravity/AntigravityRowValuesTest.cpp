#include <gtest/gtest.h>

#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySummaryScan.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityTimestamp.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityWorkspaceResult.hpp"

namespace vazadar {
namespace {

using antigravity_test::Proto;

TEST(AntigravityTimestamp, ParsesInternetTimesWithAZone) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2024-03-01T12:00:00+02:00", 1709287200},
        {"2024-02-29T23:59:59.250+00:00", 1709251199.25},
        {"2025-11-03T10:15:30+05:30", 1762145130},
        {"2025-11-03 10:15:30+0530", 1762145130},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"2024-03-01t12:00:00z", 1709294400},
        {"2024-03-01T12:00:00.1234567899Z", 1709294400.123456789},
        {"1970-01-01 00:00:00Z", std::nullopt},
        {"1969-12-31 23:59:59Z", std::nullopt},
        {"2024-03-01T12:00:00", std::nullopt},
        {"2024-03-01T12:00:00.5", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-04-31T00:00:00Z", std::nullopt},
        {"2024-03-01T24:00:00Z", std::nullopt},
        {"2024-03-01T12:00:00+05:", std::nullopt},
        {"2024-03-01T12:00:00Zx", std::nullopt},
        {"2024-03-01T12:00:00.Z", std::nullopt},
        {"2024-03-01X12:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        auto value = parseAntigravityTimestamp(c.text);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (c.value) { EXPECT_DOUBLE_EQ(*value, *c.value) << c.text; }
    }
}

TEST(AntigravityWorkspaceResult, JudgesWorkspaceURIs) {
    using Result = AntigravityWorkspaceResult;
    struct Case {
        const char* text;
        Result expected;
    } cases[] = {
        {"[]", {true, std::nullopt, std::nullopt}},
        {"null", {true, std::nullopt, std::nullopt}},
        {"{}", {true, std::nullopt, std::nullopt}},
        {"no json", {true, std::nullopt, std::nullopt}},
        {R"([1])", {true, std::nullopt, std::nullopt}},
        {R"(["file:///Users/me/proj","file://localhost/tmp"])", {true, "/Users/me/proj", "proj"}},
        {R"(["file:///Users/me/My%20Proj/"])", {true, "/Users/me/My Proj", "My Proj"}},
        {R"(["file:///"])", {true, "/", std::nullopt}},
        {R"(["file:///a","/b"])", {false, std::nullopt, std::nullopt}},
        {R"(["file://server/share"])", {false, std::nullopt, std::nullopt}},
        {R"(["https://example.com/x"])", {false, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(Result::fromWorkspaceURIs(c.text), c.expected) << c.text;
}

TEST(AntigravitySummaryScan, FindsANonEmptyField8) {
    std::string many;
    for (int i = 0; i < 4096; ++i) many += std::string("\x08\x01", 2);
    struct Case {
        const char* name;
        std::string bytes;
        AntigravitySummaryScan expected;
    } cases[] = {
        {"empty", "", AntigravitySummaryScan::failed},
        {"field 8 with data", Proto().bytes(1, "t").bytes(8, "step").data(), AntigravitySummaryScan::yes},
        {"field 8 empty", Proto().bytes(8, "").data(), AntigravitySummaryScan::no},
        {"field 8 as varint", Proto().varint(8, 3).data(), AntigravitySummaryScan::no},
        {"group", std::string("\x0b", 1), AntigravitySummaryScan::failed},
        {"length past the end", std::string("\x42\x05xy", 4), AntigravitySummaryScan::failed},
        {"4096 fields", many, AntigravitySummaryScan::no},
        {"4097 fields", many + std::string("\x08\x01", 2), AntigravitySummaryScan::failed},
        {"too large", std::string(1024 * 1024 + 1, '\x08'), AntigravitySummaryScan::failed},
    };
    for (const auto& c : cases) {
        const std::string& bytes = c.bytes;
        auto outcome = scanSummary(bytes.size(), [&](uint32_t offset) -> std::optional<uint8_t> {
            if (offset >= bytes.size()) return std::nullopt;
            return static_cast<uint8_t>(bytes[offset]);
        });
        EXPECT_EQ(outcome, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vazadar
