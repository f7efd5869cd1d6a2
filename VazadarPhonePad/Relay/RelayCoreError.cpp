#include "VazadarPhonePad/Relay/RelayCoreError.hpp"

#include <fmt/format.h>

#include <ostream>

#include "VazadarPlatform/Crypto/CryptoError.hpp"

namespace vazadar {

namespace {

// A text as a quoted literal: quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\\': out += "\\\\"; break;
            case '\0': out += "\\0"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
                else out += ch;
        }
    }
    return out + "\"";
}

}  // namespace

std::string_view toString(RelayCoreError::Case c) {
    using C = RelayCoreError::Case;
    switch (c) {
        case C::invalidFieldLength: return "invalidFieldLength";
        case C::invalidVersion: return "invalidVersion";
        case C::invalidDirection: return "invalidDirection";
        case C::oversizePlaintext: return "oversizePlaintext";
        case C::oversizeCiphertext: return "oversizeCiphertext";
        case C::invalidSizeAlignment: return "invalidSizeAlignment";
        case C::invalidCounter: return "invalidCounter";
        case C::replayedCounter: return "replayedCounter";
        case C::counterRegression: return "counterRegression";
        case C::expired: return "expired";
        case C::clockSkewExceeded: return "clockSkewExceeded";
        case C::invalidJitter: return "invalidJitter";
        case C::invalidDeadline: return "invalidDeadline";
        case C::renderTooLarge: return "renderTooLarge";
        case C::malformedEnvelope: return "malformedEnvelope";
        case C::randomGenerationFailed: return "randomGenerationFailed";
        case C::persistenceFailed: return "persistenceFailed";
        case C::keychainError: return "keychainError";
        case C::invalidKeyLength: return "invalidKeyLength";
        case C::lowOrderPoint: return "lowOrderPoint";
        case C::emptyPlaintext: return "emptyPlaintext";
        case C::missingPeerEphemeral: return "missingPeerEphemeral";
        case C::unexpectedPeerEphemeral: return "unexpectedPeerEphemeral";
        case C::routeMismatch: return "routeMismatch";
        case C::collapseTokenMismatch: return "collapseTokenMismatch";
        case C::peerEphemeralMismatch: return "peerEphemeralMismatch";
        case C::ephemeralKeyErased: return "ephemeralKeyErased";
        case C::aeadOpenFailed: return "aeadOpenFailed";
        case C::invalidPadding: return "invalidPadding";
        case C::invalidPlaintextJSON: return "invalidPlaintextJSON";
        case C::counterOverflow: return "counterOverflow";
        case C::actionsNotAllowedOnIncompleteRender: return "actionsNotAllowedOnIncompleteRender";
        case C::stateHashMismatch: return "stateHashMismatch";
        case C::unknownRoute: return "unknownRoute";
    }
    return "unknown";
}

std::string RelayCoreError::description() const {
    using C = Case;
    const std::string_view name = toString(case_);
    const auto& s = signed_;
    const auto& u = unsigned_;
    switch (case_) {
        case C::invalidFieldLength:
        case C::malformedEnvelope:
        case C::persistenceFailed: return fmt::format("{}({})", name, quoted(text_));
        case C::invalidVersion:
        case C::oversizePlaintext:
        case C::oversizeCiphertext:
        case C::invalidSizeAlignment:
        case C::invalidJitter:
        case C::invalidDeadline:
        case C::renderTooLarge:
        case C::randomGenerationFailed:
        case C::keychainError: return fmt::format("{}({})", name, s[0]);
        case C::invalidDirection:
        case C::invalidCounter: return fmt::format("{}({})", name, u[0]);
        case C::replayedCounter: return fmt::format("{}({}, last: {})", name, u[0], u[1]);
        case C::counterRegression: return fmt::format("{}(stored: {}, attempted: {})", name, u[0], u[1]);
        case C::expired: return fmt::format("{}(deadlineMs: {}, nowMs: {})", name, s[0], s[1]);
        case C::clockSkewExceeded: return fmt::format("{}(atMs: {}, nowMs: {}, maxSkewMs: {})", name, s[0], s[1], s[2]);
        default: return std::string(name);
    }
}

std::ostream& operator<<(std::ostream& out, const RelayCoreError& error) { return out << error.description(); }

RelayCoreError RelayCoreError::fromCrypto(const CryptoError& error, RelayCoreError otherwise) {
    switch (error.kind) {
        case CryptoError::Kind::invalidLength: return invalidKeyLength();
        case CryptoError::Kind::randomGenerationFailed: return randomGenerationFailed(error.status);
        case CryptoError::Kind::lowOrderPoint: return lowOrderPoint();
        case CryptoError::Kind::authenticationFailed: return aeadOpenFailed();
        case CryptoError::Kind::operationFailed: break;
    }
    return otherwise;
}

}  // namespace vazadar
