#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarPhonePad/RelayNet/EnrolledRelayRouteRules.hpp"
#include "VazadarPhonePad/RelayNet/RelayCursors.hpp"
#include "VazadarPhonePad/RelayNet/RelayInboundMessage.hpp"
#include "VazadarPhonePad/RelayNet/RelayOutboundMessages.hpp"
#include "VazadarPhonePad/RelayNet/RelayRouteStore.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

using M = RelayInboundMessage;

TEST(RelayInboundMessage, TypesAndTheirFields) {
    EXPECT_TRUE(M::parse("pong").live);
    for (const char* notLive : {"ping", "[1]", R"({"kind":"hello"})", R"({"type":5})", "{"})
        EXPECT_FALSE(M::parse(notLive).live) << notLive;

    auto hello = M::parse(R"({"type":"hello"})");
    EXPECT_TRUE(hello.live);
    EXPECT_TRUE(std::holds_alternative<M::Hello>(hello.event));
    auto unknown = M::parse(R"({"type":"later"})");
    EXPECT_TRUE(unknown.live);
    EXPECT_TRUE(std::holds_alternative<M::Other>(unknown.event));

    auto open = M::parse(R"({"type":"tunnel_open","tunnelId":"t","phoneId":"p","macId":"m","phoneEdPub":"AQID"})");
    ASSERT_TRUE(std::holds_alternative<M::TunnelOpen>(open.event));
    EXPECT_EQ(std::get<M::TunnelOpen>(open.event).phoneEdPub, std::string("\x01\x02\x03"));
    auto openNoKey = M::parse(R"({"type":"tunnel_open","tunnelId":"t","phoneId":"p","macId":"m","phoneEdPub":"!!"})");
    EXPECT_EQ(std::get<M::TunnelOpen>(openNoKey.event).phoneEdPub, std::nullopt);

    struct DataCase {
        const char* text;
        std::optional<std::pair<uint64_t, std::string>> data;
    };
    const std::vector<DataCase> cases{
        {R"({"type":"tunnel_data","tunnelId":"t","seq":3,"ct":"c","data":"d"})", std::pair<uint64_t, std::string>{3, "c"}},
        {R"({"type":"tunnel_data","tunnelId":"t","seq":3,"ct":5,"data":"d"})", std::pair<uint64_t, std::string>{3, "d"}},
        {R"({"type":"tunnel_data","tunnelId":"t","seq":0,"ct":"c"})", std::nullopt},
        {R"({"type":"tunnel_data","tunnelId":"t","seq":true,"ct":"c"})", std::nullopt},
        {R"({"type":"tunnel_data","tunnelId":"","seq":1,"ct":"c"})", std::nullopt},
        {R"({"type":"tunnel_data","tunnelId":"t","seq":1,"ct":""})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = M::parse(c.text);
        EXPECT_TRUE(parsed.live) << c.text;
        auto data = std::get_if<M::TunnelData>(&parsed.event);
        EXPECT_EQ(data != nullptr, c.data.has_value()) << c.text;
        if (data && c.data) {
            EXPECT_EQ(data->seq, c.data->first);
            EXPECT_EQ(data->ct, c.data->second);
        }
    }
    auto init = M::parse(R"({"type":"tunnel_init","tunnelId":"t","ep":"e","nonce":"n","sig":""})");
    EXPECT_TRUE(std::holds_alternative<M::Other>(init.event));
    auto close = M::parse(R"({"type":"tunnel_close","tunnelId":"t","reason":""})");
    EXPECT_EQ(std::get<M::TunnelClose>(close.event).reason, "");
    auto closeNoReason = M::parse(R"({"type":"tunnel_close","tunnelId":"t","reason":3})");
    EXPECT_EQ(std::get<M::TunnelClose>(closeNoReason.event).reason, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<M::Other>(M::parse(R"({"type":"env","seq":1})").event));
}

TEST(RelayOutboundMessages, Texts) {
    const std::string fingerprint(64, 'A');
    EXPECT_EQ(RelayOutboundMessages::hostRegister("mac/1", std::pair{fingerprint + "\n", std::string("  ")}),
              R"({"fingerprint":")" + std::string(64, 'a') + R"(","macId":"mac/1","name":"Computer","type":"host_register"})");
    EXPECT_EQ(RelayOutboundMessages::hostRegister("m", std::pair{std::string(63, 'a'), std::string("n")}), std::nullopt);
    EXPECT_EQ(RelayOutboundMessages::hostRegister("m", std::nullopt), std::nullopt);
    EXPECT_EQ(RelayOutboundMessages::tunnelClose("t", ""), R"({"tunnelId":"t","type":"tunnel_close"})");
    EXPECT_EQ(RelayOutboundMessages::tunnelClose("t", "protocol"), R"({"reason":"protocol","tunnelId":"t","type":"tunnel_close"})");
    EXPECT_EQ(RelayOutboundMessages::tunnelData("t", 18446744073709551615ull, "c+/="),
              R"({"ct":"c+/=","seq":18446744073709551615,"tunnelId":"t","type":"tunnel_data"})");
    EXPECT_EQ(RelayOutboundMessages::ack("r", 9), R"({"route":"r","seq":9,"type":"ack"})");
    EXPECT_EQ(RelayOutboundMessages::resume(JSON{{"r", 2}}), R"({"resume":{"r":2}})");
}

TEST(RelayCursors, OnlyMoveForwardAndResumeActiveAuthorisedRoutes) {
    RelayCursors cursors;
    cursors.update("a", 9);
    cursors.update("a", 5);
    EXPECT_EQ(cursors.at("a"), 9);
    cursors.update("b", -2);
    EXPECT_EQ(cursors.at("b"), 0);

    auto store = *RelayRouteStore::open(std::nullopt);
    auto route = [](char id, const char* phone, EnrolledRelayRoute::Status status) {
        return *EnrolledRelayRouteRules::make(EnrolledRelayRoute{.routeId = std::string(16, id),
                                                                 .macId = "m",
                                                                 .phoneId = phone,
                                                                 .label = "l",
                                                                 .platform = "android",
                                                                 .pxPub = std::string(32, 'x'),
                                                                 .phoneEdPub = std::string(32, 'e'),
                                                                 .accountTag = std::string(16, 't'),
                                                                 .endpoints = {"https://r"},
                                                                 .enrolledAt = Date{},
                                                                 .status = status});
    };
    const auto active = route('1', "00000000-0000-4000-8000-000000000001", EnrolledRelayRoute::Status::active);
    const auto pending = route('2', "00000000-0000-4000-8000-000000000002", EnrolledRelayRoute::Status::pendingClaim);
    const auto other = route('3', "00000000-0000-4000-8000-000000000003", EnrolledRelayRoute::Status::active);
    for (const auto& r : {active, pending, other}) ASSERT_TRUE(store->upsert(r).has_value());
    EXPECT_EQ(cursors.resumeObject(*store), JSON::object());  // no check installed
    store->setIsAuthorized([&](const EnrolledRelayRoute& r) { return r.routeId != other.routeId; });
    cursors.update(active.id(), 4);
    EXPECT_EQ(cursors.resumeObject(*store), (JSON{{active.id(), 4}}));
}

}  // namespace
}  // namespace vazadar
