#pragma once
// The keys of one relay route for sealing and opening: the route id, both static public keys
// and this side's static private key (on the Mac, the device keys' mx).
#include <expected>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayStaticKeyPair.hpp"

namespace vazadar {

class RelayRouteContext {
public:
    // invalidFieldLength("route") unless the route id is 16 bytes (checked first), then
    // invalidKeyLength unless both public keys are 32 bytes.
    static std::expected<RelayRouteContext, RelayCoreError> make(std::string routeId, std::string mxPub, std::string pxPub,
                                                                 RelayStaticKeyPair localStaticKey);

    const std::string& routeId() const { return routeId_; }
    const std::string& mxPub() const { return mxPub_; }
    const std::string& pxPub() const { return pxPub_; }
    const RelayStaticKeyPair& localStaticKey() const { return localStaticKey_; }

private:
    RelayRouteContext(std::string routeId, std::string mxPub, std::string pxPub, RelayStaticKeyPair localStaticKey)
        : routeId_(std::move(routeId)), mxPub_(std::move(mxPub)), pxPub_(std::move(pxPub)), localStaticKey_(std::move(localStaticKey)) {}

    std::string routeId_;
    std::string mxPub_;
    std::string pxPub_;
    RelayStaticKeyPair localStaticKey_;
};

}  // namespace vazadar
