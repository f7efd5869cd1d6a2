#include "VazadarPlatform/Crypto/X25519Key.hpp"

#include <openssl/evp.h>

#include <memory>
#include <ostream>

namespace vazadar {

namespace {

struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

}  // namespace

std::expected<X25519Key, CryptoError> X25519Key::generate() {
    auto pair = RawKeyPair::generate(RawKeyPair::Algorithm::x25519);
    if (!pair) return std::unexpected(pair.error());
    return X25519Key(std::move(*pair));
}

std::expected<X25519Key, CryptoError> X25519Key::fromRawPrivate(std::string_view raw) {
    auto pair = RawKeyPair::fromRawPrivate(RawKeyPair::Algorithm::x25519, raw);
    if (!pair) return std::unexpected(pair.error());
    return X25519Key(std::move(*pair));
}

std::expected<SecretBytes, CryptoError> X25519Key::agree(std::string_view peerPublicKey) const {
    auto peer = RawKeyPair::fromRawPublic(RawKeyPair::Algorithm::x25519, peerPublicKey);
    if (!peer) return std::unexpected(peer.error());
    if (!pair_.get()) return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new(pair_.get(), nullptr));
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 || EVP_PKEY_derive_set_peer(context.get(), peer->get()) != 1)
        return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
    SecretBytes secret(keyBytes);
    size_t length = secret.size();
    // OpenSSL itself refuses an all-zero result; either way it is a low-order peer point.
    if (EVP_PKEY_derive(context.get(), secret.data(), &length) != 1 || length != keyBytes)
        return std::unexpected(CryptoError{CryptoError::Kind::lowOrderPoint});
    unsigned char any = 0;
    for (unsigned char b : secret.span()) any |= b;
    if (any == 0) return std::unexpected(CryptoError{CryptoError::Kind::lowOrderPoint});
    return secret;
}

std::ostream& operator<<(std::ostream& out, const X25519Key&) { return out << "X25519Key(<redacted>)"; }

}  // namespace vazadar
