#include "VazadarPhonePad/Relay/RelayCoding.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayProtocolLabels.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Crypto/HMACSHA256.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar::RelayCoding {

namespace {

bool isAlphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string bytesOf(const SHA256Digest& digest) { return std::string(reinterpret_cast<const char*>(digest.data()), digest.size()); }

constexpr std::string_view requestSigningLabel = "vazadar-relay/1";

}  // namespace

std::string base64URLEncode(std::string_view bytes) { return vazadar::base64URLEncode(bytes); }

std::optional<std::string> base64URLDecode(std::string_view text) {
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isAlphanumeric(c) || c == '-' || c == '_'; })) return std::nullopt;
    if (text.size() % 4 == 1) return std::nullopt;
    std::string standard(text);
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    standard.append((4 - standard.size() % 4) % 4, '=');
    auto bytes = vazadar::base64Decode(standard);
    // Only the one text the encoder writes: no non-zero trailing bits.
    if (!bytes || base64URLEncode(*bytes) != text) return std::nullopt;
    return bytes;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isAlphanumeric(c) || c == '+' || c == '/' || c == '='; }))
        return std::nullopt;
    auto bytes = vazadar::base64Decode(text);
    if (!bytes || base64Encode(*bytes) != text) return std::nullopt;
    return bytes;
}

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

Result<std::string> hexDecode(std::string_view text) {
    if (text.size() % 2 != 0) return std::unexpected(RelayCoreError::invalidFieldLength("hex"));
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::unexpected(RelayCoreError::invalidFieldLength("hex-char"));
        out += static_cast<char>(high << 4 | low);
    }
    return out;
}

Result<std::string> randomBytes(int64_t count) {
    if (count < 1) return std::unexpected(RelayCoreError::invalidFieldLength("randomBytes"));
    auto bytes = secureRandomData(static_cast<size_t>(count));
    if (!bytes && bytes.error().kind == CryptoError::Kind::randomGenerationFailed)
        return std::unexpected(RelayCoreError::randomGenerationFailed(bytes.error().status));
    if (!bytes) return std::unexpected(RelayCoreError::invalidFieldLength("randomBytes"));
    return std::move(*bytes);
}

std::string sha256(std::string_view bytes) {
    auto digest = vazadar::sha256(bytes);
    return digest ? bytesOf(*digest) : std::string();
}

std::string sha256Hex(std::string_view bytes) { return hex(sha256(bytes)); }

std::string truncatedHMAC(std::string_view key, std::string_view text) {
    auto mac = hmacSHA256(key, text);
    return mac ? bytesOf(*mac).substr(0, 16) : std::string();
}

Result<std::string> routeCaKey(std::string_view routeId, std::string_view ca) {
    if (routeId.size() != RelayConstants::routeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("route"));
    if (ca.size() != RelayConstants::caBytes) return std::unexpected(RelayCoreError::invalidFieldLength("ca"));
    std::string joined(routeId);
    joined += ca;
    return base64URLEncode(joined);
}

Result<std::string> jsonData(const JSON& value) {
    auto bytes = encodeJSON(value);
    if (!bytes) return std::unexpected(RelayCoreError::invalidPlaintextJSON());
    return std::move(*bytes);
}

Result<std::string> jsonString(const JSON& value) { return jsonData(value); }

Result<RelayCanonicalJSON> canonicalJSON(const JSON& object) {
    if (!object.is_object()) return std::unexpected(RelayCoreError::invalidPlaintextJSON());
    auto bytes = jsonData(object);
    if (!bytes) return std::unexpected(bytes.error());
    // The writer replaces invalid UTF-8, so the bytes are the text; the digest covers them.
    std::string digest = sha256Hex(*bytes);
    return RelayCanonicalJSON{std::move(*bytes), std::move(digest)};
}

Result<std::string> canonicalJSONHash(const JSON& object) {
    auto canonical = canonicalJSON(object);
    if (!canonical) return std::unexpected(canonical.error());
    return std::move(canonical->digest);
}

std::optional<int64_t> int64Value(const JSON* value) {
    if (!value || !value->is_number()) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto v = value->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    if (value->is_number_integer()) return value->get<int64_t>();
    // The range test is made on the double, before any conversion.
    const double d = value->get<double>();
    if (std::trunc(d) != d) return std::nullopt;
    return checkedIntegerCast<int64_t>(d);
}

std::optional<uint64_t> uint64Value(const JSON* value) {
    if (!value || !value->is_number()) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<uint64_t>();
    if (value->is_number_integer()) {
        const auto v = value->get<int64_t>();
        if (v < 0) return std::nullopt;
        return static_cast<uint64_t>(v);
    }
    const double d = value->get<double>();
    if (std::trunc(d) != d) return std::nullopt;
    return checkedIntegerCast<uint64_t>(d);
}

std::optional<bool> boolValue(const JSON* value) {
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

Result<int64_t> quantizedDeadline(int64_t baseMs, int64_t jitterMs) {
    constexpr int64_t quantum = RelayConstants::deadlineQuantumMs;
    if (baseMs < 1) return std::unexpected(RelayCoreError::invalidDeadline(baseMs));
    if (jitterMs < 0 || jitterMs > RelayConstants::maxJitterMs) return std::unexpected(RelayCoreError::invalidJitter(jitterMs));
    if (baseMs > std::numeric_limits<int64_t>::max() - (quantum - 1)) return std::unexpected(RelayCoreError::invalidDeadline(baseMs));
    const int64_t rounded = (baseMs + quantum - 1) / quantum * quantum;
    int64_t deadline = 0;
    if (__builtin_add_overflow(rounded, jitterMs, &deadline)) return std::unexpected(RelayCoreError::invalidDeadline(baseMs));
    return deadline;
}

Result<int64_t> jitteredDeadline(int64_t baseMs) {
    auto random = randomBytes(8);
    if (!random) return std::unexpected(random.error());
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(static_cast<unsigned char>((*random)[i])) << (8 * i);
    const auto jitter = static_cast<int64_t>(value % static_cast<uint64_t>(RelayConstants::maxJitterMs + 1));
    return quantizedDeadline(baseMs, jitter);
}

Result<RelayPaddedPlaintext> padPlaintext(std::string_view plaintext) {
    using namespace RelayConstants;
    if (plaintext.empty()) return std::unexpected(RelayCoreError::emptyPlaintext());
    if (plaintext.size() > maxPlaintextBytes) return std::unexpected(RelayCoreError::oversizePlaintext(static_cast<int64_t>(plaintext.size())));
    const size_t sealed = (plaintext.size() + lengthPrefixBytes + aeadTagBytes + sizeAlignment - 1) / sizeAlignment * sizeAlignment;
    if (sealed > maxSealedBytes) return std::unexpected(RelayCoreError::oversizePlaintext(static_cast<int64_t>(plaintext.size())));
    std::string padded;
    padded.reserve(sealed - aeadTagBytes);
    const auto length = static_cast<uint32_t>(plaintext.size());
    for (int shift = 24; shift >= 0; shift -= 8) padded += static_cast<char>(length >> shift & 0xFF);
    padded += plaintext;
    padded.resize(sealed - aeadTagBytes, '\0');
    return RelayPaddedPlaintext{std::move(padded), static_cast<int64_t>(sealed)};
}

Result<std::string> unpadPlaintext(std::string_view padded, int64_t sealedLength) {
    using namespace RelayConstants;
    if (sealedLength > static_cast<int64_t>(maxSealedBytes)) return std::unexpected(RelayCoreError::oversizeCiphertext(sealedLength));
    if (sealedLength < static_cast<int64_t>(sizeAlignment) || sealedLength % static_cast<int64_t>(sizeAlignment) != 0)
        return std::unexpected(RelayCoreError::invalidSizeAlignment(sealedLength));
    if (static_cast<int64_t>(padded.size() + aeadTagBytes) != sealedLength || padded.size() < lengthPrefixBytes)
        return std::unexpected(RelayCoreError::invalidPadding());
    uint32_t length = 0;
    for (size_t i = 0; i < lengthPrefixBytes; ++i) length = length << 8 | static_cast<unsigned char>(padded[i]);
    if (length == 0 || length > maxPlaintextBytes) return std::unexpected(RelayCoreError::invalidPadding());
    if (padded.size() < length + lengthPrefixBytes) return std::unexpected(RelayCoreError::invalidPadding());
    const std::string_view fill = padded.substr(lengthPrefixBytes + length);
    if (std::any_of(fill.begin(), fill.end(), [](char c) { return c != '\0'; })) return std::unexpected(RelayCoreError::invalidPadding());
    return std::string(padded.substr(lengthPrefixBytes, length));
}

Result<std::string> offerTranscript(std::string_view offerId, std::string_view macNonce, std::string_view mxPub, std::string_view pxPub) {
    using namespace RelayConstants;
    if (offerId.size() != offerIdBytes || macNonce.size() != macNonceBytes || mxPub.size() != x25519KeyBytes ||
        pxPub.size() != x25519KeyBytes)
        return std::unexpected(RelayCoreError::invalidFieldLength("offerTranscript"));
    std::string transcript(RelayProtocolLabels::offer);
    transcript.append(offerId).append(macNonce).append(mxPub).append(pxPub);
    return transcript;
}

Result<std::string> claimTranscript(std::string_view first, std::string_view second) {
    constexpr size_t valueBytes = 16;
    if (first.size() != valueBytes || second.size() != valueBytes) return std::unexpected(RelayCoreError::invalidFieldLength("claimTranscript"));
    std::string transcript(RelayProtocolLabels::claim);
    transcript.append(first).append(second);
    return transcript;
}

std::string requestSigningMessage(std::string_view method, std::string_view path, std::string_view body, std::string_view timestamp,
                                  std::string_view nonce) {
    const std::string bodyDigest = sha256Hex(body);
    std::string message(requestSigningLabel);
    for (std::string_view line : {method, path, std::string_view(bodyDigest), timestamp, nonce}) {
        message += '\n';
        message += line;
    }
    return message;
}

}  // namespace vazadar::RelayCoding
