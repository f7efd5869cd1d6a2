#include "tests/support/RelayTunnelPhone.hpp"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/ChaCha20Poly1305.hpp"
#include "VazadarPlatform/Crypto/HKDFSHA256.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "tests/support/CryptoOrAbort.hpp"

namespace vazadar::testing {

namespace {

std::string lp(std::string_view bytes) {
    const auto n = static_cast<uint32_t>(bytes.size());
    std::string out{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    return out.append(bytes);
}

std::string be64(uint64_t n) {
    std::string out(8, '\0');
    for (int i = 7; i >= 0; --i, n >>= 8) out[static_cast<size_t>(i)] = static_cast<char>(n & 0xFF);
    return out;
}

std::string head(std::string_view step) { return std::string("vazadar-tunnel/1") + '\0' + std::string(step) + '\0'; }

std::string aad(std::string_view direction, std::string_view tunnelId, uint64_t seq) { return head(direction) + lp(tunnelId) + be64(seq); }

std::string recordNonce(uint64_t seq) { return std::string(4, '\0') + be64(seq); }

std::string hex(const SHA256Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// RSA PKCS#1 v1.5 over SHA-256, checked with the certificate's own public key.
bool verifyWithCertificate(std::string_view der, std::string_view message, std::string_view signature) {
    auto p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
    if (!certificate) return false;
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1) return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace

RelayTunnelPhone::RelayTunnelPhone()
    : signing_(orAbort(Ed25519Key::generate())), ephemeral_(orAbort(X25519Key::generate())), nonce_(orAbort(secureRandomData(32))) {}

RelayTunnelPhone::RelayTunnelPhone(std::string_view ed25519Private, std::string_view ephemeralPrivate, std::string_view nonce)
    : signing_(orAbort(Ed25519Key::fromRawPrivate(ed25519Private))),
      ephemeral_(orAbort(X25519Key::fromRawPrivate(ephemeralPrivate))),
      nonce_(nonce) {}

RelayTunnelPhone::InitFields RelayTunnelPhone::init(std::string_view tunnelId, std::string_view macId, std::string_view expectedFingerprint,
                                                    std::string_view phoneId) {
    tunnelId_ = tunnelId;
    macId_ = macId;
    fingerprint_ = expectedFingerprint;
    phoneId_ = phoneId;
    const std::string transcript = head("init") + lp(tunnelId_) + lp(macId_) + lp(fingerprint_) + lp(phoneId_) + lp(ephemeral_.publicKey()) +
                                   lp(nonce_);
    return InitFields{base64Encode(ephemeral_.publicKey()), base64Encode(nonce_), base64Encode(orAbort(signing_.sign(transcript)))};
}

std::expected<void, std::string> RelayTunnelPhone::accept(std::string_view ep, std::string_view nonce, std::string_view cert,
                                                          std::string_view sig) {
    const auto macEp = base64Decode(ep);
    const auto macNonce = base64Decode(nonce);
    const auto der = base64Decode(cert);
    const auto signature = base64Decode(sig);
    if (!macEp || macEp->size() != 32) return std::unexpected("ep");
    if (!macNonce || macNonce->size() != 32) return std::unexpected("nonce");
    if (!der || !signature) return std::unexpected("base64");
    if (hex(*sha256(*der)) != fingerprint_) return std::unexpected("certificate fingerprint");
    const std::string fields = lp(tunnelId_) + lp(macId_) + lp(fingerprint_) + lp(phoneId_) + lp(ephemeral_.publicKey()) + lp(*macEp) +
                               lp(nonce_) + lp(*macNonce);
    if (!verifyWithCertificate(*der, head("accept") + fields, *signature)) return std::unexpected("accept signature");
    const auto digest = *sha256(head("keys") + fields);
    const std::string salt(reinterpret_cast<const char*>(digest.data()), digest.size());
    auto shared = ephemeral_.agree(*macEp);
    if (!shared) return std::unexpected("agreement");
    kM2P_ = orAbort(HKDFSHA256::deriveKey(shared->view(), salt, "vazadar-tunnel/1/m2p", 32)).view();
    kP2M_ = orAbort(HKDFSHA256::deriveKey(shared->view(), salt, "vazadar-tunnel/1/p2m", 32)).view();
    return {};
}

RelayTunnelPhone::Record RelayTunnelPhone::seal(std::string_view plaintext, std::optional<uint64_t> seq) {
    const uint64_t n = seq ? *seq : txNext_++;
    auto sealed = orAbort(ChaCha20Poly1305::seal(kP2M_, recordNonce(n), plaintext, aad("p2m", tunnelId_, n)));
    return Record{n, base64Encode(sealed.ciphertext + sealed.tag)};
}

std::expected<std::string, std::string> RelayTunnelPhone::open(uint64_t seq, std::string_view ct) {
    if (seq != rxExpected_) return std::unexpected("sequence " + std::to_string(seq) + ", expected " + std::to_string(rxExpected_));
    const auto bytes = base64Decode(ct);
    if (!bytes || bytes->size() < 16) return std::unexpected("ct");
    const std::string_view all(*bytes);
    auto plaintext = ChaCha20Poly1305::open(kM2P_, recordNonce(seq), all.substr(0, all.size() - 16), all.substr(all.size() - 16),
                                            aad("m2p", tunnelId_, seq));
    if (!plaintext) return std::unexpected("authentication");
    ++rxExpected_;
    return std::move(*plaintext);
}

}  // namespace vazadar::testing
