#include "VazadarPhonePad/RelayNet/EnrolledRelayRouteRules.hpp"

#include <algorithm>

#include "VazadarPhonePad/Relay/RelayKeySchedule.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentRecord.hpp"

namespace vazadar {

namespace EnrolledRelayRouteRules {

std::expected<void, RelayEnrolmentError> check(const EnrolledRelayRoute& route) {
    namespace R = RelayEnrolmentRecord;
    auto fail = [](const char* text) { return std::unexpected(RelayEnrolmentError::persistenceFailed(text)); };
    if (route.routeId.size() != 16) return fail("invalid routeId length");
    if (!R::trimmedWithin(route.macId, RelayEnrolmentLimits::maxMacIdBytes)) return fail("invalid macId");
    if (!R::isLowerCaseUUID(route.phoneId)) return fail("invalid phoneId");
    if (!R::trimmedWithin(route.label, RelayEnrolmentLimits::maxLabelBytes)) return fail("invalid label");
    if (route.platform != "ios" && route.platform != "android") return fail("invalid platform");
    if (route.pxPub.size() != 32 || std::ranges::all_of(route.pxPub, [](char c) { return c == 0; }))
        return std::unexpected(RelayEnrolmentError::of(RelayEnrolmentError::Case::invalidPeerKey));
    if (route.phoneEdPub.size() != 32) return fail("invalid phoneEdPub length");
    if (route.accountTag.size() != 16) return fail("invalid accountTag length");
    if (route.endpoints.empty() || route.endpoints.size() > RelayEnrolmentLimits::maxEndpoints) return fail("invalid endpoints");
    return {};
}

std::expected<EnrolledRelayRoute, RelayEnrolmentError> make(EnrolledRelayRoute route) {
    if (auto checked = check(route); !checked) return std::unexpected(checked.error());
    route.macId = *RelayEnrolmentRecord::trimmedWithin(route.macId, RelayEnrolmentLimits::maxMacIdBytes);
    route.label = *RelayEnrolmentRecord::trimmedWithin(route.label, RelayEnrolmentLimits::maxLabelBytes);
    return route;
}

}  // namespace EnrolledRelayRouteRules

std::expected<RelayRouteContext, RelayCoreError> routeContext(const EnrolledRelayRoute& route, const RelayStaticKeyPair& localStaticKey) {
    return RelayRouteContext::make(route.routeId, localStaticKey.publicKeyRaw(), route.pxPub, localStaticKey);
}

std::expected<SecretBytes, RelayCoreError> sharedSecret(const EnrolledRelayRoute& route, const X25519Key& localKey) {
    return RelayKeySchedule::sharedSecret(localKey, route.pxPub);
}

}  // namespace vazadar
