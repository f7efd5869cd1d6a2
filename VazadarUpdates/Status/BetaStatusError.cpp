#include "VazadarUpdates/Status/BetaStatusError.hpp"

namespace vazadar {

std::string BetaStatusError::description() const {
    switch (kind) {
        case Kind::unsupportedVersion: return "unsupported format v" + std::to_string(version);
        case Kind::wrongChannel: return "wrong channel '" + text + "'";
        case Kind::malformedVersion: return "not a dotted version '" + text + "'";
        case Kind::malformed: return "not a beta status document";
        case Kind::badSignature: return "bad signature";
        case Kind::invalidPublicKey: return "invalid beta status public key";
        case Kind::releasedAtAfterIssuedAt: return "latestReleasedAt is after issuedAt";
    }
    return {};
}

}  // namespace vazadar
