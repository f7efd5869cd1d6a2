#include "VazadarPlatform/Crypto/SHA256.hpp"

#include <openssl/evp.h>

#include "VazadarPlatform/Base/Hex.hpp"

namespace vazadar {

namespace {

// Fetched once: an implicit fetch on every digest takes the provider store's locks each time.
const EVP_MD* sha256Method() {
    static EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return method ? method : EVP_sha256();
}

// One context per thread, initialised again for every digest: creating and freeing a context
// costs more than hashing a short text.
struct DigestContext {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(context); }
};

}  // namespace

std::optional<SHA256Digest> sha256(std::initializer_list<std::string_view> parts) {
    thread_local DigestContext digestContext;
    EVP_MD_CTX* context = digestContext.context;
    if (!context || EVP_DigestInit_ex2(context, sha256Method(), nullptr) != 1) return std::nullopt;
    for (auto part : parts)
        if (EVP_DigestUpdate(context, part.data(), part.size()) != 1) return std::nullopt;
    SHA256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
    return digest;
}

std::optional<SHA256Digest> sha256(std::string_view bytes) { return sha256({bytes}); }

std::string sha256Hex(std::string_view bytes) {
    auto digest = sha256(bytes);
    return digest ? lowercaseHex(*digest) : std::string();
}

}  // namespace vazadar
