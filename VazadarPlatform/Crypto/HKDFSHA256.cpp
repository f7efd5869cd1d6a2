#include "VazadarPlatform/Crypto/HKDFSHA256.hpp"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

namespace vazadar {

namespace {

struct KDFContextFree {
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

// OpenSSL takes an empty octet string only through a non-null pointer.
void* octets(std::string_view bytes) {
    static char none = 0;
    return bytes.empty() ? &none : const_cast<char*>(bytes.data());
}

std::expected<SecretBytes, CryptoError> run(int mode, std::string_view key, std::string_view salt, std::string_view info,
                                            size_t length) {
    if (length == 0 || length > HKDFSHA256::maxOutputBytes) return std::unexpected(CryptoError{CryptoError::Kind::invalidLength});
    // Fetched once; the algorithm object is shared and never changed.
    static EVP_KDF* const kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    std::unique_ptr<EVP_KDF_CTX, KDFContextFree> context(kdf ? EVP_KDF_CTX_new(kdf) : nullptr);
    if (!context) return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, octets(key), key.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, octets(salt), salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, octets(info), info.size()),
        OSSL_PARAM_construct_end(),
    };
    SecretBytes out(length);
    if (EVP_KDF_derive(context.get(), out.data(), out.size(), params) != 1)
        return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    return out;
}

}  // namespace

std::expected<SecretBytes, CryptoError> HKDFSHA256::extract(std::string_view salt, std::string_view inputKeyMaterial) {
    return run(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, inputKeyMaterial, salt, {}, hashBytes);
}

std::expected<SecretBytes, CryptoError> HKDFSHA256::expand(std::string_view pseudoRandomKey, std::string_view info, size_t length) {
    return run(EVP_KDF_HKDF_MODE_EXPAND_ONLY, pseudoRandomKey, {}, info, length);
}

std::expected<SecretBytes, CryptoError> HKDFSHA256::deriveKey(std::string_view inputKeyMaterial, std::string_view salt,
                                                              std::string_view info, size_t length) {
    return run(EVP_KDF_HKDF_MODE_EXTRACT_AND_EXPAND, inputKeyMaterial, salt, info, length);
}

}  // namespace vazadar
