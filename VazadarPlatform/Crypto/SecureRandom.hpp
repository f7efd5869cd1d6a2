#pragma once
// Random bytes from OpenSSL's generator (RAND_bytes), and tokens made of them.
#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "VazadarPlatform/Crypto/CryptoError.hpp"

namespace vazadar {

// Fills `out`; false when the generator failed (the bytes are then unspecified) or `out`
// is larger than RAND_bytes takes at once.
bool secureRandomBytes(std::span<unsigned char> out);
// Fills `out` or, when the generator fails, stops the process: never weaker bytes.
void secureRandomBytesOrAbort(std::span<unsigned char> out);

// Fills `out`, or says why not: a generator failure is randomGenerationFailed with what
// RAND_bytes returned as `status`; there is no fallback source.
std::expected<void, CryptoError> fillSecureRandom(std::span<unsigned char> out);

// `count` random bytes, failing like fillSecureRandom (invalidLength above INT_MAX bytes).
std::expected<std::string, CryptoError> secureRandomData(size_t count);

// `byteCount` random bytes as lowercase hex: 64 characters for the default 32. When the
// generator fails the system's random device stands in; never a fixed value.
std::string randomHexToken(size_t byteCount = 32);

// A random (version 4) UUID in its upper-case 36-character text form.
std::string randomUUIDText();

}  // namespace vazadar
