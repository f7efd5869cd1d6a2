#include "tests/support/TestCertificateAuthority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>

namespace vazadar::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok) {
    if (!ok) std::abort();
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr);
    return key;
}

std::string pemOf(auto write, auto* object) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    check(write(bio.get(), object) == 1);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string keyPEM(EVP_PKEY* key) {
    return pemOf([](BIO* bio, EVP_PKEY* k) { return PEM_write_bio_PrivateKey(bio, k, nullptr, nullptr, 0, nullptr, nullptr); }, key);
}

std::string certificatePEMOf(X509* certificate) { return pemOf([](BIO* bio, X509* c) { return PEM_write_bio_X509(bio, c); }, certificate); }

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Unsigned: the caller adds extensions, then signs.
Certificate make(EVP_PKEY* key, const char* commonName, X509* issuer, long serial) {
    Certificate certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

template <class T>
std::unique_ptr<T, void (*)(T*)> read(const std::string& pem, T* (*reader)(BIO*, T**, pem_password_cb*, void*), void (*free)(T*)) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    std::unique_ptr<T, void (*)(T*)> object(reader(bio.get(), nullptr, nullptr, nullptr), free);
    check(object != nullptr);
    return object;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
    auto key = newKey();
    auto certificate = make(key.get(), "Vazadar Test CA", nullptr, 1);
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0);
    certificatePEM_ = certificatePEMOf(certificate.get());
    privateKeyPEM_ = keyPEM(key.get());
}

TestCertificateAuthority::Leaf TestCertificateAuthority::issue(const std::vector<std::string>& dnsNames) const {
    auto caCertificate = read<X509>(certificatePEM_, PEM_read_bio_X509, X509_free);
    auto caKey = read<EVP_PKEY>(privateKeyPEM_, PEM_read_bio_PrivateKey, EVP_PKEY_free);
    auto key = newKey();
    auto certificate = make(key.get(), "localhost", caCertificate.get(), nextSerial_++);
    std::string names = "IP:127.0.0.1,DNS:localhost";
    for (const auto& name : dnsNames) names += ",DNS:" + name;
    addExtension(certificate.get(), caCertificate.get(), NID_subject_alt_name, names);
    addExtension(certificate.get(), caCertificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), caCertificate.get(), NID_ext_key_usage, "serverAuth");
    check(X509_sign(certificate.get(), caKey.get(), EVP_sha256()) > 0);
    return Leaf{certificatePEMOf(certificate.get()), keyPEM(key.get())};
}

}  // namespace vazadar::testing
