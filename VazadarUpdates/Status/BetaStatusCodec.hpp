#pragma once
// Signed status envelopes: turns envelope bytes into a verified document, and (for the release
// tools) a document or payload into envelope bytes.
#include <expected>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarUpdates/Status/BetaStatusDocument.hpp"
#include "VazadarUpdates/Status/BetaStatusError.hpp"

namespace vazadar {

class Ed25519Key;

class BetaStatusCodec {
public:
    BetaStatusCodec() = delete;

    // "vazadar-beta-status-v1\n": signed before the payload bytes.
    static std::string_view signedPrefix();

    // The first failing step decides the error: envelope form, signature over the prefix and
    // the payload bytes, then the document's own rules. `publicKey` is 32 raw bytes.
    static std::expected<BetaStatusDocument, BetaStatusError> decode(std::string_view envelope, std::string_view publicKey);
    // The key as base64 text, trimmed; invalidPublicKey before the envelope is looked at.
    static std::expected<BetaStatusDocument, BetaStatusError> decodeWithBase64Key(std::string_view envelope,
                                                                                   std::string_view publicKeyBase64);
    // Compact, sorted JSON of the document, sealed.
    static std::expected<std::string, CryptoError> sign(const BetaStatusDocument& document, const Ed25519Key& key);
    // The envelope of the payload bytes as they are: sorted, indented JSON.
    static std::expected<std::string, CryptoError> seal(std::string_view payload, const Ed25519Key& key);
};

}  // namespace vazadar
