#pragma once
// A TLS identity: a private key and its certificate, held by OpenSSL and shared between
// copies (neither ever changes). Reads and writes the PEM and PKCS#12 forms, gives the
// certificate's DER form and signs with RSA PKCS#1 v1.5 over SHA-256.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

struct evp_pkey_st;
struct x509_st;

namespace vazadar {

class TLSIdentity {
public:
    // A new RSA key of `bits` and an X.509 v3 certificate for it signed by itself with SHA-256:
    // subject and issuer CN=`commonName`, a random serial, valid from now for `validDays`
    // days, marked as its own authority with key identifiers.
    static std::expected<TLSIdentity, CryptoError> selfSignedRSA(int bits, std::string_view commonName, int validDays);
    // An unencrypted private key and a certificate, both PEM; they must belong together.
    static std::expected<TLSIdentity, CryptoError> fromPEM(std::string_view privateKeyPEM,
                                                           std::string_view certificatePEM);
    // A PKCS#12 bundle holding a key and its certificate. The empty password also opens a
    // bundle made without any password.
    static std::expected<TLSIdentity, CryptoError> fromPKCS12(std::string_view bundle, std::string_view password);

    // The key as unencrypted PKCS#8 PEM.
    std::expected<SecretBytes, CryptoError> privateKeyPEM() const;
    std::expected<std::string, CryptoError> certificatePEM() const;
    std::expected<std::string, CryptoError> certificateDER() const;
    // A PKCS#12 bundle of key and certificate protected by `password` (OpenSSL's default
    // algorithms: AES-256-CBC with PBKDF2, an HMAC-SHA256 integrity check).
    std::expected<std::string, CryptoError> pkcs12(std::string_view password) const;

    bool isRSA() const;
    // The RSA PKCS#1 v1.5 signature of the SHA-256 digest of `message`; operationFailed for a
    // key of another kind.
    std::expected<std::string, CryptoError> signRSASHA256(std::string_view message) const;

    // For a TLS context; never null.
    evp_pkey_st* privateKey() const { return key_.get(); }
    x509_st* certificate() const { return certificate_.get(); }

private:
    TLSIdentity(std::shared_ptr<evp_pkey_st> key, std::shared_ptr<x509_st> certificate)
        : key_(std::move(key)), certificate_(std::move(certificate)) {}
    static std::expected<TLSIdentity, CryptoError> adopt(evp_pkey_st* key, x509_st* certificate);

    std::shared_ptr<evp_pkey_st> key_;
    std::shared_ptr<x509_st> certificate_;
};

}  // namespace vazadar
