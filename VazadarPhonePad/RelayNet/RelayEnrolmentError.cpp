#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"

#include <ostream>

namespace vazadar {

std::string_view toString(RelayEnrolmentError::Case c) {
    using C = RelayEnrolmentError::Case;
    switch (c) {
        case C::invalidOffer: return "invalidOffer";
        case C::invalidReply: return "invalidReply";
        case C::invalidRoute: return "invalidRoute";
        case C::bodyTooLarge: return "bodyTooLarge";
        case C::backendFailed: return "backendFailed";
        case C::persistenceFailed: return "persistenceFailed";
        case C::enterpriseNotSupported: return "enterpriseNotSupported";
        case C::macLockedOrAway: return "macLockedOrAway";
        case C::clickConfirmationRequired: return "clickConfirmationRequired";
        case C::phoneNotConnected: return "phoneNotConnected";
        case C::phoneUnsupported: return "phoneUnsupported";
        case C::phoneRevoked: return "phoneRevoked";
        case C::enrolmentAlreadyInProgress: return "enrolmentAlreadyInProgress";
        case C::noActiveOffer: return "noActiveOffer";
        case C::offerExpired: return "offerExpired";
        case C::unexpectedPeer: return "unexpectedPeer";
        case C::invalidPhoneSignature: return "invalidPhoneSignature";
        case C::invalidPeerKey: return "invalidPeerKey";
        case C::relayClientNotConfigured: return "relayClientNotConfigured";
        case C::cancelled: return "cancelled";
    }
    return "unknown";
}

std::ostream& operator<<(std::ostream& out, const RelayEnrolmentError& error) {
    using C = RelayEnrolmentError::Case;
    out << toString(error.kind());
    switch (error.kind()) {
        case C::invalidOffer:
        case C::invalidReply:
        case C::invalidRoute:
        case C::backendFailed:
        case C::persistenceFailed: return out << "(\"" << error.text() << "\")";
        case C::bodyTooLarge: return out << "(" << error.size() << ")";
        default: return out;
    }
}

}  // namespace vazadar
