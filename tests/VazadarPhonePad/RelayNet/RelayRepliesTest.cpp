#include "VazadarPhonePad/RelayNet/RelayReplies.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/RelayNet/AwayRelayInboundFrame.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

using R = AwayRelaySendResult;
const std::string eid(16, 'e');

TEST(RelayReplies, EnvelopePostStatusesMapToResults) {
    struct Case {
        int status;
        RelayHTTPHeaders headers;
        std::string body;
        R result;
    };
    const std::vector<Case> cases{
        {202, {}, R"({"seq":7})", R::accepted(eid, 7)},
        {200, {}, "", R::accepted(eid, std::nullopt)},
        {201, {}, R"({"seq":1.5})", R::accepted(eid, std::nullopt)},
        {201, {}, R"({"seq":true})", R::accepted(eid, std::nullopt)},
        {204, {}, "", R::unreachable("http_204")},
        {302, {{"Location", "https://elsewhere"}}, "", R::unreachable("http_302")},
        {401, {}, R"({"error":"bad_signature"})", R::unauthorized("bad_signature")},
        {403, {}, "denied", R::unauthorized("http_403")},
        {410, {}, "", R::routeRevoked()},
        {429, {}, "", R::rateLimited(60)},
        {429, {{"Retry-After", "+5"}}, "", R::rateLimited(5)},
        {500, {}, R"({"error":"x"})", R::unreachable("http_500")},
    };
    for (const auto& c : cases) EXPECT_TRUE(RelayReplies::sendResult(c.status, c.headers, c.body, eid) == c.result) << c.status << " " << c.body;
}

TEST(RelayReplies, RetryAfterTakesTheFirstPositiveSeconds) {
    struct Case {
        RelayHTTPHeaders headers;
        int64_t seconds;
    };
    const std::vector<Case> cases{
        {{}, 60},
        {{{"Retry-After", "0"}}, 60},
        {{{"Retry-After", "Wed, 21 Oct 2025 07:28:00 GMT"}}, 60},
        {{{"retry-after", " 12\n"}}, 12},
        {{{"Retry-After", "soon"}, {"RETRY-AFTER", "12"}}, 12},
        {{{"Retry-After", "-3"}, {"Retry-After", "4"}}, 4},
        {{{"Retry-After", "1e3"}}, 60},
        {{{"Retry-After", "99999999999999999999"}}, 60},
        {{{"Other", "5"}}, 60},
    };
    for (const auto& c : cases) EXPECT_EQ(RelayReplies::retryAfterSeconds(c.headers), c.seconds);
    EXPECT_EQ(RelayReplies::errorCode(R"({"error":"gone"})"), "gone");
    EXPECT_EQ(RelayReplies::errorCode(R"({"error":3})"), std::nullopt);
    EXPECT_EQ(RelayReplies::errorCode("[]"), std::nullopt);
}

TEST(AwayRelayInboundFrame, ParsesOnlyWholeFrames) {
    const std::string route(16, 'r');
    auto made = RelayWireEnvelope::make(2, route, eid, std::string(8, 'c'), std::string(32, 'p'), std::nullopt, 1767225600000, 256,
                                        std::string(12, 'n'), std::string(256, 'x'));
    ASSERT_TRUE(made.has_value()) << made.error();
    const JSON envelope = made->wireObject();
    const JSON good{{"seq", -4},
                    {"route", RelayCoding::base64URLEncode(route)},
                    {"eid", RelayCoding::base64URLEncode(eid)},
                    {"envelope", envelope},
                    {"replay", true}};
    auto frame = AwayRelayInboundFrame::fromJSON(good);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->seq, -4);
    EXPECT_EQ(frame->routeId, route);
    EXPECT_TRUE(frame->replay);
    EXPECT_EQ(frame->envelope, *made);

    struct Case {
        const char* name;
        const char* key;
        std::optional<JSON> value;
        bool valid;
        bool replay;
    };
    const std::vector<Case> cases{
        {"seq missing", "seq", std::nullopt, false, false},
        {"seq fraction", "seq", JSON(1.5), false, false},
        {"seq whole double", "seq", JSON(3.0), true, true},
        {"route 15 bytes", "route", JSON(RelayCoding::base64URLEncode(std::string(15, 'r'))), false, false},
        {"eid standard base64", "eid", JSON(base64Encode(eid)), false, false},
        {"envelope refused", "envelope", JSON{{"v", 3}}, false, false},
        {"replay missing", "replay", std::nullopt, true, false},
        {"replay as 1", "replay", JSON(1), true, false},
    };
    for (const auto& c : cases) {
        JSON object = good;
        object.erase(c.key);
        if (c.value) object[c.key] = *c.value;
        auto parsed = AwayRelayInboundFrame::fromJSON(object);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->replay, c.replay) << c.name;
        }
    }
}

}  // namespace
}  // namespace vazadar
