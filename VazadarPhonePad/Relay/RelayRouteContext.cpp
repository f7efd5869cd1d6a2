#include "VazadarPhonePad/Relay/RelayRouteContext.hpp"

#include "VazadarPhonePad/Relay/RelayConstants.hpp"

namespace vazadar {

std::expected<RelayRouteContext, RelayCoreError> RelayRouteContext::make(std::string routeId, std::string mxPub, std::string pxPub,
                                                                         RelayStaticKeyPair localStaticKey) {
    using namespace RelayConstants;
    if (routeId.size() != routeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("route"));
    if (mxPub.size() != x25519KeyBytes || pxPub.size() != x25519KeyBytes) return std::unexpected(RelayCoreError::invalidKeyLength());
    return RelayRouteContext(std::move(routeId), std::move(mxPub), std::move(pxPub), std::move(localStaticKey));
}

}  // namespace vazadar
