#pragma once
// The fixed sizes and limits of the relay formats, shared by the relay code, the enrolment code
// and the Away engine.
#include <cstddef>
#include <cstdint>

namespace vazadar::RelayConstants {

inline constexpr int64_t envelopeVersion = 2;
inline constexpr size_t maxPlaintextBytes = 12288;
inline constexpr size_t maxSealedBytes = 16384;
inline constexpr size_t sizeAlignment = 256;
inline constexpr size_t aeadTagBytes = 16;
inline constexpr size_t lengthPrefixBytes = 4;
inline constexpr size_t maxRenderBytes = 1536;
inline constexpr int64_t deadlineQuantumMs = 300000;
inline constexpr int64_t maxJitterMs = 60000;
inline constexpr int64_t maxClockSkewMs = 900000;
inline constexpr uint64_t largeGapThreshold = 64;
inline constexpr size_t routeIdBytes = 16;
inline constexpr size_t envelopeIdBytes = 16;
inline constexpr size_t caBytes = 8;
inline constexpr size_t nonceBytes = 12;
inline constexpr size_t x25519KeyBytes = 32;
inline constexpr size_t signatureBytes = 64;
// Enrolment identifiers.
inline constexpr size_t offerIdBytes = 16;
inline constexpr size_t macNonceBytes = 16;
inline constexpr size_t claimNonceBytes = 16;
inline constexpr size_t routeTokenBytes = 32;
inline constexpr size_t accountTagBytes = 16;

}  // namespace vazadar::RelayConstants
