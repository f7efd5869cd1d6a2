#include "VazadarUpdates/Status/BetaStatusCodec.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarUpdates/Status/ReleaseVersion.hpp"

namespace vazadar {

namespace {

using Kind = BetaStatusError::Kind;

std::unexpected<BetaStatusError> refuse(Kind kind) { return std::unexpected(BetaStatusError::of(kind)); }


}  // namespace

std::string_view BetaStatusCodec::signedPrefix() {
    static const std::string prefix = "vazadar-beta-status-v1\n";
    return prefix;
}

std::expected<BetaStatusDocument, BetaStatusError> BetaStatusCodec::decode(std::string_view envelope, std::string_view publicKey) {
    auto tree = parseJSON(envelope);
    if (!tree || !tree->is_object()) return refuse(Kind::malformed);
    const JSONIn in(*tree);
    auto payloadText = in.decode<std::string>("payload");
    auto signatureText = in.decode<std::string>("signature");
    if (!payloadText || !signatureText) return refuse(Kind::malformed);
    auto payload = base64Decode(*payloadText);
    if (!payload || payload->empty()) return refuse(Kind::malformed);
    auto signature = base64Decode(*signatureText);
    if (!signature || signature->size() != Ed25519Key::signatureBytes) return refuse(Kind::malformed);
    if (!Ed25519Key::verify(publicKey, std::string(signedPrefix()) + *payload, *signature)) return refuse(Kind::badSignature);

    auto document = decodeJSON<BetaStatusDocument>(*payload);
    if (!document) return refuse(Kind::malformed);
    if (document->version != 1) return std::unexpected(BetaStatusError::unsupportedVersion(document->version));
    if (document->channel != "beta") return std::unexpected(BetaStatusError::wrongChannel(document->channel));
    if (document->issuedAt < 1) return refuse(Kind::malformed);
    if (document->latestReleasedAt && *document->latestReleasedAt > document->issuedAt) return refuse(Kind::releasedAtAfterIssuedAt);
    std::vector<std::string> versions;
    if (document->latestVersion) versions.push_back(*document->latestVersion);
    if (document->previousVersion) versions.push_back(*document->previousVersion);
    if (document->withdrawnVersions) versions.insert(versions.end(), document->withdrawnVersions->begin(), document->withdrawnVersions->end());
    for (const auto& version : versions)
        if (!isDottedVersion(version)) return std::unexpected(BetaStatusError::malformedVersion(version));
    return std::move(*document);
}

std::expected<BetaStatusDocument, BetaStatusError> BetaStatusCodec::decodeWithBase64Key(std::string_view envelope,
                                                                                         std::string_view publicKeyBase64) {
    const auto key = base64Decode(unicode::trimWhitespaceAndNewlines(publicKeyBase64));
    if (!key || key->size() != Ed25519Key::keyBytes) return refuse(Kind::invalidPublicKey);
    return decode(envelope, *key);
}

std::expected<std::string, CryptoError> BetaStatusCodec::sign(const BetaStatusDocument& document, const Ed25519Key& key) {
    auto payload = encodeJSON(toJSON(document));
    if (!payload) return std::unexpected(CryptoError{CryptoError::Kind::operationFailed, 0});
    return seal(*payload, key);
}

std::expected<std::string, CryptoError> BetaStatusCodec::seal(std::string_view payload, const Ed25519Key& key) {
    auto signature = key.sign(std::string(signedPrefix()) + std::string(payload));
    if (!signature) return std::unexpected(signature.error());
    JSON envelope = JSON::object();
    envelope["payload"] = base64Encode(payload);
    envelope["signature"] = base64Encode(*signature);
    auto bytes = encodeJSONPretty(envelope);
    if (!bytes) return std::unexpected(CryptoError{CryptoError::Kind::operationFailed, 0});
    return std::move(*bytes);
}

}  // namespace vazadar
