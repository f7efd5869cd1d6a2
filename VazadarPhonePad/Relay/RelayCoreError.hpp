#pragma once
// The one error of the relay encodings, keys, counters and envelopes. Two errors are equal when
// they are the same case with equal payloads.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vazadar {

struct CryptoError;

class RelayCoreError {
public:
    enum class Case : uint8_t {
        invalidFieldLength,
        invalidVersion,
        invalidDirection,
        oversizePlaintext,
        oversizeCiphertext,
        invalidSizeAlignment,
        invalidCounter,
        replayedCounter,
        counterRegression,
        expired,
        clockSkewExceeded,
        invalidJitter,
        invalidDeadline,
        renderTooLarge,
        malformedEnvelope,
        randomGenerationFailed,
        persistenceFailed,
        keychainError,
        invalidKeyLength,
        lowOrderPoint,
        emptyPlaintext,
        missingPeerEphemeral,
        unexpectedPeerEphemeral,
        routeMismatch,
        collapseTokenMismatch,
        peerEphemeralMismatch,
        ephemeralKeyErased,
        aeadOpenFailed,
        invalidPadding,
        invalidPlaintextJSON,
        counterOverflow,
        actionsNotAllowedOnIncompleteRender,
        stateHashMismatch,
        unknownRoute,
    };

    // Cases with a payload. The texts name a field or say what went wrong.
    static RelayCoreError invalidFieldLength(std::string field) { return withText(Case::invalidFieldLength, std::move(field)); }
    static RelayCoreError invalidVersion(int64_t version) { return withSigned(Case::invalidVersion, {version}); }
    static RelayCoreError invalidDirection(uint8_t direction) { return withUnsigned(Case::invalidDirection, {direction}); }
    static RelayCoreError oversizePlaintext(int64_t length) { return withSigned(Case::oversizePlaintext, {length}); }
    static RelayCoreError oversizeCiphertext(int64_t sealedLength) { return withSigned(Case::oversizeCiphertext, {sealedLength}); }
    static RelayCoreError invalidSizeAlignment(int64_t sealedLength) { return withSigned(Case::invalidSizeAlignment, {sealedLength}); }
    static RelayCoreError invalidCounter(uint64_t counter) { return withUnsigned(Case::invalidCounter, {counter}); }
    static RelayCoreError replayedCounter(uint64_t counter, uint64_t last) { return withUnsigned(Case::replayedCounter, {counter, last}); }
    static RelayCoreError counterRegression(uint64_t stored, uint64_t attempted) {
        return withUnsigned(Case::counterRegression, {stored, attempted});
    }
    static RelayCoreError expired(int64_t deadlineMs, int64_t nowMs) { return withSigned(Case::expired, {deadlineMs, nowMs}); }
    static RelayCoreError clockSkewExceeded(int64_t atMs, int64_t nowMs, int64_t maxSkewMs) {
        return withSigned(Case::clockSkewExceeded, {atMs, nowMs, maxSkewMs});
    }
    static RelayCoreError invalidJitter(int64_t jitter) { return withSigned(Case::invalidJitter, {jitter}); }
    static RelayCoreError invalidDeadline(int64_t base) { return withSigned(Case::invalidDeadline, {base}); }
    static RelayCoreError renderTooLarge(int64_t size) { return withSigned(Case::renderTooLarge, {size}); }
    static RelayCoreError malformedEnvelope(std::string message) { return withText(Case::malformedEnvelope, std::move(message)); }
    static RelayCoreError randomGenerationFailed(int32_t status) { return withSigned(Case::randomGenerationFailed, {status}); }
    static RelayCoreError persistenceFailed(std::string message) { return withText(Case::persistenceFailed, std::move(message)); }
    static RelayCoreError keychainError(int32_t status) { return withSigned(Case::keychainError, {status}); }

    // Cases without a payload.
    static RelayCoreError invalidKeyLength() { return RelayCoreError(Case::invalidKeyLength); }
    static RelayCoreError lowOrderPoint() { return RelayCoreError(Case::lowOrderPoint); }
    static RelayCoreError emptyPlaintext() { return RelayCoreError(Case::emptyPlaintext); }
    static RelayCoreError missingPeerEphemeral() { return RelayCoreError(Case::missingPeerEphemeral); }
    static RelayCoreError unexpectedPeerEphemeral() { return RelayCoreError(Case::unexpectedPeerEphemeral); }
    static RelayCoreError routeMismatch() { return RelayCoreError(Case::routeMismatch); }
    static RelayCoreError collapseTokenMismatch() { return RelayCoreError(Case::collapseTokenMismatch); }
    static RelayCoreError peerEphemeralMismatch() { return RelayCoreError(Case::peerEphemeralMismatch); }
    static RelayCoreError ephemeralKeyErased() { return RelayCoreError(Case::ephemeralKeyErased); }
    static RelayCoreError aeadOpenFailed() { return RelayCoreError(Case::aeadOpenFailed); }
    static RelayCoreError invalidPadding() { return RelayCoreError(Case::invalidPadding); }
    static RelayCoreError invalidPlaintextJSON() { return RelayCoreError(Case::invalidPlaintextJSON); }
    static RelayCoreError counterOverflow() { return RelayCoreError(Case::counterOverflow); }
    static RelayCoreError actionsNotAllowedOnIncompleteRender() { return RelayCoreError(Case::actionsNotAllowedOnIncompleteRender); }
    static RelayCoreError stateHashMismatch() { return RelayCoreError(Case::stateHashMismatch); }
    static RelayCoreError unknownRoute() { return RelayCoreError(Case::unknownRoute); }

    // A primitive's error as the relay reports it: a key, nonce or tag of the wrong size is
    // invalidKeyLength, a failing generator randomGenerationFailed, an all-zero agreement
    // lowOrderPoint, a failed authentication aeadOpenFailed; any other failure is `otherwise`.
    static RelayCoreError fromCrypto(const CryptoError& error, RelayCoreError otherwise);

    Case kind() const { return case_; }
    // The text payload (field name or message); empty for other cases.
    const std::string& text() const { return text_; }
    // The integer payloads in declaration order; zero where the case has none.
    const std::array<int64_t, 3>& signedValues() const { return signed_; }
    const std::array<uint64_t, 2>& unsignedValues() const { return unsigned_; }

    // The case name with its values, as the Away engine sends it to a phone as refusal text:
    // invalidFieldLength("hex"), replayedCounter(5, last: 7), expired(deadlineMs: 1, nowMs: 2),
    // aeadOpenFailed.
    std::string description() const;

    bool operator==(const RelayCoreError&) const = default;

private:
    explicit RelayCoreError(Case c) : case_(c) {}
    static RelayCoreError withText(Case c, std::string text) {
        RelayCoreError e(c);
        e.text_ = std::move(text);
        return e;
    }
    static RelayCoreError withSigned(Case c, std::array<int64_t, 3> values) {
        RelayCoreError e(c);
        e.signed_ = values;
        return e;
    }
    static RelayCoreError withUnsigned(Case c, std::array<uint64_t, 2> values) {
        RelayCoreError e(c);
        e.unsigned_ = values;
        return e;
    }

    Case case_;
    std::string text_;
    std::array<int64_t, 3> signed_{};
    std::array<uint64_t, 2> unsigned_{};
};

// The case name alone ("invalidFieldLength").
std::string_view toString(RelayCoreError::Case c);

// Writes description(), so test failures show the case and its values.
std::ostream& operator<<(std::ostream& out, const RelayCoreError& error);

}  // namespace vazadar
