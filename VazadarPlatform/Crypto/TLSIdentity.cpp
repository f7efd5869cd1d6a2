#include "VazadarPlatform/Crypto/TLSIdentity.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <string>

#include "VazadarPlatform/Crypto/ByteData.hpp"

namespace vazadar {

namespace {

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* value) const { Free(value); }
};
using BIOHandle = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using BNHandle = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;
using PKCS12Handle = std::unique_ptr<PKCS12, Freer<PKCS12, PKCS12_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, EVP_MD_CTX_free>>;
using X509Handle = std::unique_ptr<X509, Freer<X509, X509_free>>;
using KeyHandle = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;

std::unexpected<CryptoError> failed() {
    // What OpenSSL queued stays out of later, unrelated calls.
    ERR_clear_error();
    return std::unexpected(CryptoError{CryptoError::Kind::operationFailed});
}

BIOHandle readBIO(std::string_view bytes) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
    return BIOHandle(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

std::string contents(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// PEM readers never ask for a password: an encrypted key is simply refused.
int noPassword(char*, int, int, void*) { return 0; }

bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool setRandomSerial(X509* certificate) {
    BNHandle serial(BN_new());
    // 159 random bits keep the DER integer positive and at most 20 bytes.
    if (!serial || BN_rand(serial.get(), 159, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1) return false;
    return BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)) != nullptr;
}

}  // namespace

std::expected<TLSIdentity, CryptoError> TLSIdentity::adopt(EVP_PKEY* key, X509* certificate) {
    KeyHandle ownedKey(key);
    X509Handle ownedCertificate(certificate);
    if (!key || !certificate || X509_check_private_key(certificate, key) != 1) return failed();
    return TLSIdentity(std::shared_ptr<EVP_PKEY>(ownedKey.release(), EVP_PKEY_free),
                       std::shared_ptr<X509>(ownedCertificate.release(), X509_free));
}

std::expected<TLSIdentity, CryptoError> TLSIdentity::selfSignedRSA(int bits, std::string_view commonName,
                                                                    int validDays) {
    if (bits <= 0 || validDays <= 0 || commonName.size() > static_cast<size_t>(INT_MAX)) return failed();
    KeyHandle key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    X509Handle certificate(X509_new());
    if (!key || !certificate) return failed();
    X509* cert = certificate.get();
    X509_NAME* name = X509_get_subject_name(cert);
    const long lifetime = static_cast<long>(validDays) * 24 * 60 * 60;
    if (X509_set_version(cert, X509_VERSION_3) != 1 || !setRandomSerial(cert) ||
        !X509_gmtime_adj(X509_getm_notBefore(cert), 0) || !X509_gmtime_adj(X509_getm_notAfter(cert), lifetime) ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, byteData(commonName), static_cast<int>(commonName.size()),
                                   -1, 0) != 1 ||
        X509_set_issuer_name(cert, name) != 1 || X509_set_pubkey(cert, key.get()) != 1 ||
        !addExtension(cert, NID_subject_key_identifier, "hash") ||
        !addExtension(cert, NID_authority_key_identifier, "keyid:always") ||
        !addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
        X509_sign(cert, key.get(), EVP_sha256()) <= 0)
        return failed();
    return adopt(key.release(), certificate.release());
}

std::expected<TLSIdentity, CryptoError> TLSIdentity::fromPEM(std::string_view privateKeyPEM,
                                                              std::string_view certificatePEM) {
    BIOHandle keyBIO = readBIO(privateKeyPEM);
    BIOHandle certificateBIO = readBIO(certificatePEM);
    if (!keyBIO || !certificateBIO) return failed();
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBIO.get(), nullptr, noPassword, nullptr);
    X509* certificate = PEM_read_bio_X509(certificateBIO.get(), nullptr, noPassword, nullptr);
    return adopt(key, certificate);
}

std::expected<TLSIdentity, CryptoError> TLSIdentity::fromPKCS12(std::string_view bundle, std::string_view password) {
    BIOHandle input = readBIO(bundle);
    if (!input) return failed();
    PKCS12Handle parsed(d2i_PKCS12_bio(input.get(), nullptr));
    if (!parsed) return failed();
    const std::string pass(password);
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const int opened = PKCS12_parse(parsed.get(), pass.c_str(), &key, &certificate, &chain);
    sk_X509_pop_free(chain, X509_free);
    if (opened != 1) {
        EVP_PKEY_free(key);
        X509_free(certificate);
        return failed();
    }
    return adopt(key, certificate);
}

std::expected<SecretBytes, CryptoError> TLSIdentity::privateKeyPEM() const {
    BIOHandle output(BIO_new(BIO_s_secmem()));
    if (!output || PEM_write_bio_PrivateKey(output.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return failed();
    char* data = nullptr;
    const long length = BIO_get_mem_data(output.get(), &data);
    if (length <= 0) return failed();
    return SecretBytes(std::string_view(data, static_cast<size_t>(length)));
}

std::expected<std::string, CryptoError> TLSIdentity::certificatePEM() const {
    BIOHandle output(BIO_new(BIO_s_mem()));
    if (!output || PEM_write_bio_X509(output.get(), certificate_.get()) != 1) return failed();
    return contents(output.get());
}

std::expected<std::string, CryptoError> TLSIdentity::certificateDER() const {
    const int length = i2d_X509(certificate_.get(), nullptr);
    if (length <= 0) return failed();
    std::string der(static_cast<size_t>(length), '\0');
    unsigned char* cursor = byteData(der);
    if (i2d_X509(certificate_.get(), &cursor) != length) return failed();
    return der;
}

std::expected<std::string, CryptoError> TLSIdentity::pkcs12(std::string_view password) const {
    const std::string pass(password);
    PKCS12Handle bundle(PKCS12_create(pass.c_str(), nullptr, key_.get(), certificate_.get(), nullptr, 0, 0, 0, 0, 0));
    BIOHandle output(BIO_new(BIO_s_mem()));
    if (!bundle || !output || i2d_PKCS12_bio(output.get(), bundle.get()) != 1) return failed();
    return contents(output.get());
}

bool TLSIdentity::isRSA() const { return EVP_PKEY_is_a(key_.get(), "RSA") == 1; }

std::expected<std::string, CryptoError> TLSIdentity::signRSASHA256(std::string_view message) const {
    if (!isRSA()) return failed();
    DigestContext context(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;
    if (!context || EVP_DigestSignInit(context.get(), &keyContext, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1)
        return failed();
    size_t length = 0;
    if (EVP_DigestSign(context.get(), nullptr, &length, byteData(message), message.size()) != 1) return failed();
    std::string signature(length, '\0');
    if (EVP_DigestSign(context.get(), byteData(signature), &length, byteData(message), message.size()) != 1)
        return failed();
    signature.resize(length);
    return signature;
}

}  // namespace vazadar
