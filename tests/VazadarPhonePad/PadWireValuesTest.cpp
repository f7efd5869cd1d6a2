#include <gtest/gtest.h>

#include <string>

#include "VazadarContracts/Services/AwayReleaseReason.hpp"
#include "VazadarPhonePad/Wire/PadHostState.hpp"
#include "VazadarPhonePad/Wire/PadJSON.hpp"
#include "VazadarPhonePad/Wire/PadLAN.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

JSONValue decoded(const std::string& text) { return JSONValue::decode(text).value(); }

TEST(PadLANTest, LocalAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"10.1.2.3", true},
        {"127.0.0.1", true},
        {"169.254.9.9", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"192.168.0.10", true},
        {"fe80::1%en0", true},
        {"fe80::1", true},
        {"febf::1", true},
        {"fc00::1", true},
        {"fd12::5", true},
        {"::1", true},
        {"172.15.255.255", false},
        {"172.32.0.1", false},
        {"169.253.0.1", false},
        {"192.169.0.1", false},
        {"8.8.8.8", false},
        {"100.64.0.1", false},
        {"fec0::1", false},
        {"fe7f::1", false},
        {"fb00::1", false},
        {"::ffff:192.168.0.10", false},
        {"::ffff:127.0.0.1", false},
        {"::", false},
        {"2001:db8::1", false},
        {"", false},
        {"%en0", false},
        {"localhost", false},
        {"printer.local", false},
        {"10.1.2", false},
        {"10.1.2.3.4", false},
        {"10.1.2.3%en0", false},
        {"[::1]", false},
        {"::1%", true},
    };
    for (const auto& [text, local] : cases) EXPECT_EQ(PadLAN::isLocalAddress(text), local) << text;
    EXPECT_FALSE(PadLAN::isLocalAddress(std::string("10.0.0.1\0", 9)));
}

TEST(PadJSONTest, UnsignedIntegersAreStrict) {
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"5", 5},
        {"5.0", 5},
        {"0", 0},
        {"-0", 0},
        {"1e3", 1000},
        {"9007199254740991", 9007199254740991},
        {"5.5", std::nullopt},
        {"-1", std::nullopt},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"\"5\"", std::nullopt},
        {"null", std::nullopt},
        {"[5]", std::nullopt},
        {"9007199254740992", std::nullopt},
        {"1e300", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const JSONValue value = decoded(text);
        EXPECT_EQ(PadJSON::unsignedInteger(&value), expected) << text;
    }
    EXPECT_EQ(PadJSON::unsignedInteger(nullptr), std::nullopt);
}

TEST(PadJSONTest, StringSets) {
    using Set = std::set<std::string>;
    const std::string longest(64, 'a');
    auto names = [](int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? ",\"s" : "\"s") + std::to_string(i) + "\"";
        return list;
    };
    const std::string thirtyTwo = names(32), thirtyThree = names(33);
    const std::pair<std::string, std::optional<Set>> cases[] = {
        {"{}", Set{}},
        {R"({"k":[]})", Set{}},
        {R"({"k":["tile","tile"]})", Set{"tile"}},
        {R"({"k":["tile","hub"]})", Set{"hub", "tile"}},
        {R"({"k":[")" + longest + R"("]})", Set{longest}},
        {R"({"k":"tile"})", std::nullopt},
        {R"({"k":[""]})", std::nullopt},
        {R"({"k":[")" + longest + R"(a"]})", std::nullopt},
        {R"({"k":["tile",1]})", std::nullopt},
        {R"({"k":null})", std::nullopt},
        {R"({"k":[)" + thirtyThree + "]}", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(PadJSON::stringSet("k", decoded(text)), expected) << text;
    auto full = PadJSON::stringSet("k", decoded(R"({"k":[)" + thirtyTwo + "]}"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 32u);
    // Bytes, not characters: 32 three-byte characters make 96 bytes.
    std::string wide;
    for (int i = 0; i < 32; ++i) wide += "\u20ac";
    EXPECT_FALSE(PadJSON::stringSet("k", decoded(R"({"k":[")" + wide + R"("]})")));
}

TEST(PadWireValuesTest, HostStatesAndReleaseReasonsSpeakTheirWireNames) {
    EXPECT_EQ(encodeJSON(PadHostState::ready).value(), "\"ready\"");
    EXPECT_EQ(encodeJSON(PadHostState::starting).value(), "\"starting\"");
    EXPECT_EQ(decodeJSON<PadHostState>("\"starting\"").value(), PadHostState::starting);
    EXPECT_FALSE(decodeJSON<PadHostState>("\"Ready\""));
    EXPECT_TRUE(isReady(PadHostState::ready));
    EXPECT_FALSE(isReady(PadHostState::starting));

    const std::pair<AwayReleaseReason, const char*> reasons[] = {
        {AwayReleaseReason::answeredOnMac, "answered_on_mac"}, {AwayReleaseReason::answeredRemotely, "answered_remotely"},
        {AwayReleaseReason::replaced, "replaced"},             {AwayReleaseReason::expired, "expired"},
        {AwayReleaseReason::userReturned, "user_returned"},    {AwayReleaseReason::sessionEnded, "session_ended"},
        {AwayReleaseReason::awayDisabled, "away_disabled"},    {AwayReleaseReason::relayFailed, "relay_failed"},
        {AwayReleaseReason::lanReturned, "lan_returned"},
    };
    ASSERT_EQ(std::size(reasons), allCases<AwayReleaseReason>.size());
    for (size_t i = 0; i < std::size(reasons); ++i) {
        EXPECT_EQ(allCases<AwayReleaseReason>[i], reasons[i].first);
        EXPECT_EQ(toString(reasons[i].first), reasons[i].second);
        EXPECT_EQ(fromString<AwayReleaseReason>(reasons[i].second), reasons[i].first);
    }
}

}  // namespace
}  // namespace vazadar
