#include "VazadarPhonePad/Relay/RelayPadTunnelError.hpp"

#include <ostream>

namespace vazadar {

std::string_view toString(RelayPadTunnelError::Case c) {
    using C = RelayPadTunnelError::Case;
    switch (c) {
        case C::invalidField: return "invalidField";
        case C::sequenceMismatch: return "sequenceMismatch";
        case C::invalidKey: return "invalidKey";
        case C::invalidSignature: return "invalidSignature";
        case C::lowOrderPoint: return "lowOrderPoint";
        case C::invalidState: return "invalidState";
        case C::decryptFailed: return "decryptFailed";
        case C::identitySigningFailed: return "identitySigningFailed";
        case C::closed: return "closed";
    }
    return "unknown";
}

std::ostream& operator<<(std::ostream& out, const RelayPadTunnelError& error) {
    out << toString(error.kind());
    if (error.kind() == RelayPadTunnelError::Case::invalidField) out << "(\"" << error.field() << "\")";
    if (error.kind() == RelayPadTunnelError::Case::sequenceMismatch)
        out << "(expected: " << error.expected() << ", actual: " << error.actual() << ")";
    return out;
}

}  // namespace vazadar
