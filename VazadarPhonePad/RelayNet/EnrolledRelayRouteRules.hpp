#pragma once
// The checks every enrolled route passes (when made and when loaded), and the keys it gives
// the envelope cipher.
#include <expected>
#include <string>
#include <vector>

#include "VazadarContracts/Services/EnrolledRelayRoute.hpp"
#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayRouteContext.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

class X25519Key;

namespace EnrolledRelayRouteRules {

// In order: routeId 16 bytes, macId trimmed 1...128 bytes, phoneId a lower-case UUID, label
// trimmed 1...128 bytes, platform "ios" or "android", pxPub 32 bytes not all zero
// (invalidPeerKey), phoneEdPub 32 and accountTag 16 bytes, 1...8 endpoints. persistenceFailed
// with the check's text otherwise.
std::expected<void, RelayEnrolmentError> check(const EnrolledRelayRoute& route);

// The checked route with macId and label trimmed.
std::expected<EnrolledRelayRoute, RelayEnrolmentError> make(EnrolledRelayRoute route);

}  // namespace EnrolledRelayRouteRules

// The route's keys for sealing and opening envelopes, with this computer's static key.
std::expected<RelayRouteContext, RelayCoreError> routeContext(const EnrolledRelayRoute& route, const RelayStaticKeyPair& localStaticKey);

// The X25519 secret of `localKey` and the route's pxPub.
std::expected<SecretBytes, RelayCoreError> sharedSecret(const EnrolledRelayRoute& route, const X25519Key& localKey);

}  // namespace vazadar
