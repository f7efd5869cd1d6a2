#include "VazadarPhonePad/RelayNet/RelayRouteMessage.hpp"

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"
#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {

namespace {

RelayEnrolmentError fault(std::string what) { return RelayEnrolmentError::invalidRoute(std::move(what)); }

}  // namespace

std::expected<RelayRouteMessage, RelayEnrolmentError> RelayRouteMessage::make(int64_t v, std::string routeId, std::string routeToken,
                                                                              std::string claimNonce, std::string accountTag) {
    if (v != RelayEnrolmentLimits::messageVersion) return std::unexpected(fault("unsupported version " + std::to_string(v)));
    if (routeId.size() != 16) return std::unexpected(fault("invalid routeId"));
    if (routeToken.size() != 32) return std::unexpected(fault("invalid routeToken"));
    if (claimNonce.size() != 16) return std::unexpected(fault("invalid claimNonce"));
    if (accountTag.size() != 16) return std::unexpected(fault("invalid accountTag"));
    RelayRouteMessage route;
    route.v_ = v;
    route.routeId_ = std::move(routeId);
    route.routeToken_ = std::move(routeToken);
    route.claimNonce_ = std::move(claimNonce);
    route.accountTag_ = std::move(accountTag);
    return route;
}

std::expected<RelayRouteMessage, RelayEnrolmentError> RelayRouteMessage::fromRecord(const PadRecord& record) {
    namespace R = RelayEnrolmentRecord;
    using RelayCoding::base64Decode;
    using RelayCoding::base64URLDecode;
    auto object = R::read(record, PadType::relayRoute, fault);
    if (!object) return std::unexpected(object.error());
    auto routeId = R::decoded(R::text(*object, "routeId"), 16, {base64URLDecode});
    if (!routeId) return std::unexpected(fault("invalid routeId"));
    auto routeToken = R::decoded(R::text(*object, "routeToken"), 32, {base64URLDecode, base64Decode});
    if (!routeToken) return std::unexpected(fault("invalid routeToken"));
    auto claimNonce = R::decoded(R::text(*object, "claimNonce"), 16, {base64Decode, base64URLDecode});
    if (!claimNonce) return std::unexpected(fault("invalid claimNonce"));
    auto accountTag = R::decoded(R::text(*object, "accountTag"), 16, {base64URLDecode});
    if (!accountTag) return std::unexpected(fault("invalid accountTag"));
    return make(RelayEnrolmentLimits::messageVersion, std::move(*routeId), std::move(*routeToken), std::move(*claimNonce),
                std::move(*accountTag));
}

JSONValue::Object RelayRouteMessage::jsonObject() const {
    return JSONValue::Object{{"v", v_},
                             {"routeId", RelayCoding::base64URLEncode(routeId_)},
                             {"routeToken", RelayCoding::base64URLEncode(routeToken_)},
                             {"claimNonce", base64Encode(claimNonce_)},
                             {"accountTag", RelayCoding::base64URLEncode(accountTag_)}};
}

std::expected<PadRecord, RelayEnrolmentRecord::WriteError> RelayRouteMessage::record() const {
    return RelayEnrolmentRecord::write(PadType::relayRoute, jsonObject());
}

}  // namespace vazadar
