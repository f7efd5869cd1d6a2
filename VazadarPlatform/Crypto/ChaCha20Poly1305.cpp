#include "VazadarPlatform/Crypto/ChaCha20Poly1305.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "VazadarPlatform/Crypto/ByteData.hpp"

namespace vazadar {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

CryptoError failure(CryptoError::Kind kind) { return CryptoError{kind}; }

bool fitsInt(std::string_view bytes) { return bytes.size() <= static_cast<size_t>(INT_MAX); }

// A context set up with key and nonce for one direction, with the additional data fed in.
CipherContext begin(bool encrypt, std::string_view key, std::string_view nonce, std::string_view additionalData) {
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context || EVP_CipherInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, byteData(key), byteData(nonce), encrypt ? 1 : 0) != 1)
        return nullptr;
    if (!additionalData.empty() &&
        EVP_CipherUpdate(context.get(), nullptr, &length, byteData(additionalData), static_cast<int>(additionalData.size())) != 1)
        return nullptr;
    return context;
}

}  // namespace

std::expected<ChaCha20Poly1305::Sealed, CryptoError> ChaCha20Poly1305::seal(std::string_view key, std::string_view nonce,
                                                                           std::string_view plaintext, std::string_view additionalData) {
    if (key.size() != keyBytes || nonce.size() != nonceBytes) return std::unexpected(failure(CryptoError::Kind::invalidLength));
    if (!fitsInt(plaintext) || !fitsInt(additionalData)) return std::unexpected(failure(CryptoError::Kind::invalidLength));
    auto context = begin(true, key, nonce, additionalData);
    if (!context) return std::unexpected(failure(CryptoError::Kind::operationFailed));
    Sealed sealed{std::string(plaintext.size(), '\0'), std::string(tagBytes, '\0')};
    int length = 0;
    int finalLength = 0;
    if ((!plaintext.empty() &&
         EVP_CipherUpdate(context.get(), byteData(sealed.ciphertext), &length, byteData(plaintext), static_cast<int>(plaintext.size())) != 1) ||
        EVP_CipherFinal_ex(context.get(), byteData(sealed.ciphertext) + length, &finalLength) != 1 ||
        static_cast<size_t>(length + finalLength) != plaintext.size() ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(tagBytes), sealed.tag.data()) != 1)
        return std::unexpected(failure(CryptoError::Kind::operationFailed));
    return sealed;
}

std::expected<std::string, CryptoError> ChaCha20Poly1305::open(std::string_view key, std::string_view nonce, std::string_view ciphertext,
                                                               std::string_view tag, std::string_view additionalData) {
    if (key.size() != keyBytes || nonce.size() != nonceBytes || tag.size() != tagBytes)
        return std::unexpected(failure(CryptoError::Kind::invalidLength));
    if (!fitsInt(ciphertext) || !fitsInt(additionalData)) return std::unexpected(failure(CryptoError::Kind::invalidLength));
    auto context = begin(false, key, nonce, additionalData);
    if (!context) return std::unexpected(failure(CryptoError::Kind::operationFailed));
    std::string plaintext(ciphertext.size(), '\0');
    int length = 0;
    if ((!ciphertext.empty() &&
         EVP_CipherUpdate(context.get(), byteData(plaintext), &length, byteData(ciphertext), static_cast<int>(ciphertext.size())) != 1) ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(tagBytes), const_cast<char*>(tag.data())) != 1)
        return std::unexpected(failure(CryptoError::Kind::operationFailed));
    int finalLength = 0;
    if (EVP_CipherFinal_ex(context.get(), byteData(plaintext) + length, &finalLength) != 1) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return std::unexpected(failure(CryptoError::Kind::authenticationFailed));
    }
    return plaintext;
}

}  // namespace vazadar
