#include "VazadarContracts/Services/EnrolledRelayRoute.hpp"

#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {

std::string EnrolledRelayRoute::id() const { return base64URLEncode(routeId); }

}  // namespace vazadar
