#include "VazadarPlatform/Crypto/Ed25519Key.hpp"

#include <openssl/evp.h>

#include <memory>
#include <ostream>

#include "VazadarPlatform/Crypto/ByteData.hpp"

namespace vazadar {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

}  // namespace

std::expected<Ed25519Key, CryptoError> Ed25519Key::generate() {
    auto pair = RawKeyPair::generate(RawKeyPair::Algorithm::ed25519);
    if (!pair) return std::unexpected(pair.error());
    return Ed25519Key(std::move(*pair));
}

std::expected<Ed25519Key, CryptoError> Ed25519Key::fromRawPrivate(std::string_view raw) {
    auto pair = RawKeyPair::fromRawPrivate(RawKeyPair::Algorithm::ed25519, raw);
    if (!pair) return std::unexpected(pair.error());
    return Ed25519Key(std::move(*pair));
}

std::expected<std::string, CryptoError> Ed25519Key::sign(std::string_view message) const {
    DigestContext context(EVP_MD_CTX_new());
    if (!context || !pair_.get() || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pair_.get()) != 1)
        return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    std::string signature(signatureBytes, '\0');
    size_t length = signature.size();
    if (EVP_DigestSign(context.get(), byteData(signature), &length, byteData(message), message.size()) != 1 ||
        length != signatureBytes)
        return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    return signature;
}

bool Ed25519Key::verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    if (signature.size() != signatureBytes) return false;
    auto key = RawKeyPair::fromRawPublic(RawKeyPair::Algorithm::ed25519, publicKey);
    if (!key) return false;
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key->get()) != 1) return false;
    return EVP_DigestVerify(context.get(), byteData(signature), signature.size(), byteData(message), message.size()) == 1;
}

std::ostream& operator<<(std::ostream& out, const Ed25519Key&) { return out << "Ed25519Key(<redacted>)"; }

}  // namespace vazadar
