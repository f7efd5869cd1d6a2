#pragma once
// The strict encodings of the relay formats: base64url and base64 that accept only the text
// their encoders write, lower-case hex, readers of numbers and booleans in decoded JSON, secure
// random bytes, message deadlines, the length-prefixed padding of sealed plaintexts, canonical
// JSON with its digest, the enrolment transcripts and the request signing message.
// Byte strings travel in std::string.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// Canonical JSON text and the lower-case hex SHA-256 of exactly its bytes.
struct RelayCanonicalJSON {
    std::string text;
    std::string digest;
    bool operator==(const RelayCanonicalJSON&) const = default;
};

// A padded plaintext and the size it has once sealed (padded bytes plus the tag).
struct RelayPaddedPlaintext {
    std::string bytes;
    int64_t sealedLength = 0;
    bool operator==(const RelayPaddedPlaintext&) const = default;
};

namespace RelayCoding {

template <class T>
using Result = std::expected<T, RelayCoreError>;

// ---- text and bytes -------------------------------------------------------------------

// Unpadded base64url: 16 bytes give 22 characters.
std::string base64URLEncode(std::string_view bytes);
// Absent unless `text` is exactly what base64URLEncode writes for some bytes.
std::optional<std::string> base64URLDecode(std::string_view text);
// Absent unless `text` is exactly what padded standard base64 writes for some bytes.
std::optional<std::string> base64Decode(std::string_view text);
// Lower-case hex, two characters a byte.
std::string hex(std::string_view bytes);
// Either case is read; an odd length fails with invalidFieldLength("hex"), another character
// with invalidFieldLength("hex-char").
Result<std::string> hexDecode(std::string_view text);
// `count` bytes of the secure random generator: invalidFieldLength("randomBytes") below 1,
// randomGenerationFailed with the generator's status when it fails.
Result<std::string> randomBytes(int64_t count);
// The 32-byte SHA-256 digest (empty only when OpenSSL fails).
std::string sha256(std::string_view bytes);
// The digest as 64 lower-case hex characters.
std::string sha256Hex(std::string_view bytes);
// The first 16 bytes of HMAC-SHA256 under `key` over `text` (empty only when OpenSSL fails).
std::string truncatedHMAC(std::string_view key, std::string_view text);
// base64url of a 16-byte route id followed by an 8-byte `ca`: 32 characters. Other lengths
// fail with invalidFieldLength "route" (checked first) or "ca".
Result<std::string> routeCaKey(std::string_view routeId, std::string_view ca);

// ---- JSON -----------------------------------------------------------------------------

// Compact JSON with sorted keys and "/" unescaped; invalidPlaintextJSON for a value that cannot
// be written (a non-finite number).
Result<std::string> jsonData(const JSON& value);
// The same bytes, as text.
Result<std::string> jsonString(const JSON& value);
// The canonical text of a JSON object and its digest, both from one serialization;
// invalidPlaintextJSON when `object` is no object or cannot be written.
Result<RelayCanonicalJSON> canonicalJSON(const JSON& object);
Result<std::string> canonicalJSONHash(const JSON& object);

// Readers of a decoded JSON value (nullptr: absent). A boolean is never a number and a number
// never a boolean; a floating-point number counts only when finite, whole and in range.
std::optional<int64_t> int64Value(const JSON* value);
std::optional<uint64_t> uint64Value(const JSON* value);
std::optional<bool> boolValue(const JSON* value);

// ---- deadlines ------------------------------------------------------------------------

// `baseMs` rounded up to a multiple of 300000 plus `jitterMs`. invalidDeadline for a base below
// 1 or above 2^63 - 1 - 299999, invalidJitter for a jitter outside 0...60000.
Result<int64_t> quantizedDeadline(int64_t baseMs, int64_t jitterMs);
// quantizedDeadline with a random jitter of 0...60000.
Result<int64_t> jitteredDeadline(int64_t baseMs);

// ---- padding --------------------------------------------------------------------------

// The plaintext's length as 4 big-endian bytes, the plaintext and zero bytes, so that the
// sealed size (with the 16-byte tag) is a multiple of 256. emptyPlaintext, or
// oversizePlaintext above 12288 bytes.
Result<RelayPaddedPlaintext> padPlaintext(std::string_view plaintext);
// The plaintext inside `padded`, which came from a sealed message of `sealedLength` bytes.
Result<std::string> unpadPlaintext(std::string_view padded, int64_t sealedLength);

// ---- transcripts and request signing --------------------------------------------------

// The offer label, then the 16-byte offer id, the 16-byte Mac nonce and the two 32-byte X25519
// public keys of Mac and phone: 117 bytes. Other lengths fail with
// invalidFieldLength("offerTranscript").
Result<std::string> offerTranscript(std::string_view offerId, std::string_view macNonce, std::string_view mxPub,
                                    std::string_view pxPub);
// The claim label and two 16-byte values: 53 bytes. Other lengths fail with
// invalidFieldLength("claimTranscript").
Result<std::string> claimTranscript(std::string_view first, std::string_view second);
// "vazadar-relay/1", method, path, hex SHA-256 of the body, timestamp and nonce, joined by line
// feeds with none at the end. The texts are taken as given.
std::string requestSigningMessage(std::string_view method, std::string_view path, std::string_view body, std::string_view timestamp,
                                  std::string_view nonce);

}  // namespace RelayCoding
}  // namespace vazadar
