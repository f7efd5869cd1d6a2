#include "VazadarPlatform/Crypto/SHA256.hpp"

#include <openssl/evp.h>

#include "VazadarPlatform/Base/Hex.hpp"

namespace vazadar {

std::optional<SHA256Digest> sha256(std::string_view bytes) {
    SHA256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        return std::nullopt;
    return digest;
}

std::string sha256Hex(std::string_view bytes) {
    auto digest = sha256(bytes);
    return digest ? lowercaseHex(*digest) : std::string();
}

}  // namespace vazadar
