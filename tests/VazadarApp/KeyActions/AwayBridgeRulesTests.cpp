#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/KeyActions/AwayBridgeRules.hpp"

using namespace vazadar;

namespace {
JSONValue json(std::string_view text) { return *JSONValue::decode(text); }
}  // namespace

TEST(AwayBridgeRules, AnAnswerWithoutAnEngineIsRefusedAsUnavailable) {
    struct Case {
        const char* payload;
        const char* refusal;
    };
    for (const auto& c : {
             Case{R"({"requestId":"r1","nonce":"n1","answer":"allow"})",
                  R"({"nonce":"n1","ok":false,"reason":"unavailable","requestId":"r1","status":"refused"})"},
             Case{R"({"requestId":"r2"})",
                  R"({"nonce":"","ok":false,"reason":"unavailable","requestId":"r2","status":"refused"})"},
             Case{R"({"requestId":7,"nonce":null})",
                  R"({"nonce":"","ok":false,"reason":"unavailable","requestId":"","status":"refused"})"},
         }) {
        SCOPED_TRACE(c.payload);
        const auto refusal = AwayBridgeRules::unavailableRefusal(json(c.payload));
        EXPECT_EQ(json(refusal), json(c.refusal));
        // Our JSON has sorted keys.
        EXPECT_EQ(refusal, c.refusal);
    }
}

TEST(AwayBridgeRules, PhonesWithoutAnActiveRouteAreEnrolledInOrder) {
    auto route = [](std::string phoneId, EnrolledRelayRoute::Status status) {
        EnrolledRelayRoute r;
        r.phoneId = std::move(phoneId);
        r.status = status;
        return r;
    };
    const std::vector<EnrolledRelayRoute> routes{route("c", EnrolledRelayRoute::Status::active),
                                                 route("d", EnrolledRelayRoute::Status::pendingClaim)};
    EXPECT_EQ(AwayBridgeRules::phonesToEnrol(routes, {"b", "a", "c", "d"}), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_TRUE(AwayBridgeRules::phonesToEnrol(routes, {"c"}).empty());
}

TEST(AwayBridgeRules, RenderModesAreMergedAndWrittenOnlyWhenTheyChange) {
    struct Case {
        const char* name;
        std::optional<JSONValue> stored;
        std::map<std::string, PadRenderMode> reported;
        std::optional<JSONValue> written;
    };
    const std::vector<Case> cases{
        {"adds a phone", json(R"({"B":"phone"})"), {{"A", PadRenderMode::mac}}, json(R"({"A":"mac","B":"phone"})")},
        {"same again", json(R"({"A":"mac","B":"phone"})"), {{"A", PadRenderMode::mac}}, std::nullopt},
        {"changes a phone", json(R"({"A":"mac"})"), {{"A", PadRenderMode::phone}}, json(R"({"A":"phone"})")},
        {"nothing reported", json(R"({"A":"mac"})"), {}, std::nullopt},
        {"nothing stored", std::nullopt, {{"A", PadRenderMode::phone}}, json(R"({"A":"phone"})")},
        {"a stored value that is no text", json(R"({"A":1,"B":"phone"})"), {{"C", PadRenderMode::mac}},
         json(R"({"C":"mac"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AwayBridgeRules::mergedRenderModes(c.stored, c.reported), c.written);
    }
}
