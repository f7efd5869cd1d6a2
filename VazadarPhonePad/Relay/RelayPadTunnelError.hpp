#pragma once
// Why a relay pad tunnel refused an operation. No message texts: callers choose their own words.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vazadar {

class RelayPadTunnelError {
public:
    enum class Case : uint8_t {
        invalidField,  // the text names it: "identifier", "fingerprint", "macNonce", "nonce"
        sequenceMismatch,
        invalidKey,
        invalidSignature,
        lowOrderPoint,
        invalidState,
        decryptFailed,
        identitySigningFailed,
        closed,
    };

    static RelayPadTunnelError invalidField(std::string field) {
        RelayPadTunnelError e(Case::invalidField);
        e.field_ = std::move(field);
        return e;
    }
    static RelayPadTunnelError sequenceMismatch(uint64_t expected, uint64_t actual) {
        RelayPadTunnelError e(Case::sequenceMismatch);
        e.expected_ = expected;
        e.actual_ = actual;
        return e;
    }
    static RelayPadTunnelError invalidKey() { return RelayPadTunnelError(Case::invalidKey); }
    static RelayPadTunnelError invalidSignature() { return RelayPadTunnelError(Case::invalidSignature); }
    static RelayPadTunnelError lowOrderPoint() { return RelayPadTunnelError(Case::lowOrderPoint); }
    static RelayPadTunnelError invalidState() { return RelayPadTunnelError(Case::invalidState); }
    static RelayPadTunnelError decryptFailed() { return RelayPadTunnelError(Case::decryptFailed); }
    static RelayPadTunnelError identitySigningFailed() { return RelayPadTunnelError(Case::identitySigningFailed); }
    static RelayPadTunnelError closed() { return RelayPadTunnelError(Case::closed); }

    Case kind() const { return case_; }
    // The field an invalidField names; empty otherwise.
    const std::string& field() const { return field_; }
    // The numbers of a sequenceMismatch; zero otherwise.
    uint64_t expected() const { return expected_; }
    uint64_t actual() const { return actual_; }

    bool operator==(const RelayPadTunnelError&) const = default;

private:
    explicit RelayPadTunnelError(Case c) : case_(c) {}

    Case case_;
    std::string field_;
    uint64_t expected_ = 0;
    uint64_t actual_ = 0;
};

std::string_view toString(RelayPadTunnelError::Case c);

// invalidField("nonce"), sequenceMismatch(expected: 1, actual: 2), closed.
std::ostream& operator<<(std::ostream& out, const RelayPadTunnelError& error);

}  // namespace vazadar
