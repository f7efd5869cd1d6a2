#include "VazadarPlatform/Crypto/SHA256Hasher.hpp"

#include <openssl/evp.h>

namespace vazadar {

SHA256Hasher::SHA256Hasher() : context_(EVP_MD_CTX_new()) {
    failed_ = !context_ || EVP_DigestInit_ex2(context_, EVP_sha256(), nullptr) != 1;
}

SHA256Hasher::~SHA256Hasher() { EVP_MD_CTX_free(context_); }

bool SHA256Hasher::update(std::string_view bytes) {
    if (!failed_ && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) failed_ = true;
    return !failed_;
}

std::optional<SHA256Digest> SHA256Hasher::finish() {
    if (failed_) return std::nullopt;
    SHA256Digest digest{};
    unsigned int length = 0;
    failed_ = true;
    if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
    return digest;
}

}  // namespace vazadar
