#include "VazadarPlatform/Crypto/RawKeyPair.hpp"

#include <openssl/evp.h>

#include "VazadarPlatform/Crypto/ByteData.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"

namespace vazadar {

namespace {

int keyType(RawKeyPair::Algorithm algorithm) {
    return algorithm == RawKeyPair::Algorithm::x25519 ? EVP_PKEY_X25519 : EVP_PKEY_ED25519;
}

}  // namespace

void RawKeyPair::KeyFree::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }

std::expected<RawKeyPair, CryptoError> RawKeyPair::adopt(evp_pkey_st* key) {
    std::unique_ptr<evp_pkey_st, KeyFree> owned(key);
    if (!owned) return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    std::string publicKey(keyBytes, '\0');
    size_t length = publicKey.size();
    if (EVP_PKEY_get_raw_public_key(owned.get(), byteData(publicKey), &length) != 1 ||
        length != keyBytes)
        return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    return RawKeyPair(std::move(owned), std::move(publicKey));
}

std::expected<RawKeyPair, CryptoError> RawKeyPair::generate(Algorithm algorithm) {
    SecretBytes seed(keyBytes);
    auto filled = fillSecureRandom({seed.data(), seed.size()});
    if (!filled) return std::unexpected(filled.error());
    return fromRawPrivate(algorithm, seed.view());
}

std::expected<RawKeyPair, CryptoError> RawKeyPair::fromRawPrivate(Algorithm algorithm, std::string_view raw) {
    if (raw.size() != keyBytes) return std::unexpected(CryptoError{CryptoError::Kind::invalidLength});
    return adopt(EVP_PKEY_new_raw_private_key(keyType(algorithm), nullptr, byteData(raw), raw.size()));
}

std::expected<RawKeyPair, CryptoError> RawKeyPair::fromRawPublic(Algorithm algorithm, std::string_view raw) {
    if (raw.size() != keyBytes) return std::unexpected(CryptoError{CryptoError::Kind::invalidLength});
    auto* key = EVP_PKEY_new_raw_public_key(keyType(algorithm), nullptr, byteData(raw), raw.size());
    if (!key) return std::unexpected(CryptoError{CryptoError::Kind::invalidLength});
    return adopt(key);
}

std::expected<SecretBytes, CryptoError> RawKeyPair::rawPrivate() const {
    if (!key_) return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    SecretBytes raw(keyBytes);
    size_t length = raw.size();
    if (EVP_PKEY_get_raw_private_key(key_.get(), raw.data(), &length) != 1 || length != keyBytes)
        return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    return raw;
}

}  // namespace vazadar
