#pragma once
// An OpenSSL key pair of a raw-key algorithm (X25519, Ed25519): 32-byte private and public
// forms. The shared half of X25519Key and Ed25519Key.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

struct evp_pkey_st;

namespace vazadar {

class RawKeyPair {
public:
    enum class Algorithm { x25519, ed25519 };
    static constexpr size_t keyBytes = 32;

    // A private key of 32 fresh random bytes.
    static std::expected<RawKeyPair, CryptoError> generate(Algorithm algorithm);
    // The key whose raw private form is `raw`; invalidLength unless it is 32 bytes.
    static std::expected<RawKeyPair, CryptoError> fromRawPrivate(Algorithm algorithm, std::string_view raw);
    // A public key alone, for verifying or agreeing; invalidLength unless it is 32 bytes.
    static std::expected<RawKeyPair, CryptoError> fromRawPublic(Algorithm algorithm, std::string_view raw);

    std::expected<SecretBytes, CryptoError> rawPrivate() const;
    // The 32 raw public key bytes.
    const std::string& publicKey() const { return publicKey_; }
    // The OpenSSL key; null only in a moved-from pair.
    evp_pkey_st* get() const { return key_.get(); }

private:
    struct KeyFree {
        void operator()(evp_pkey_st* key) const;
    };
    RawKeyPair(std::unique_ptr<evp_pkey_st, KeyFree> key, std::string publicKey)
        : key_(std::move(key)), publicKey_(std::move(publicKey)) {}
    static std::expected<RawKeyPair, CryptoError> adopt(evp_pkey_st* key);

    std::unique_ptr<evp_pkey_st, KeyFree> key_;
    std::string publicKey_;
};

}  // namespace vazadar
