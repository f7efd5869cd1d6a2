#include "VazadarPlatform/Crypto/SHA1.hpp"

#include <openssl/evp.h>

namespace vazadar {

std::optional<SHA1Digest> sha1(std::string_view bytes) {
    SHA1Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
        length != digest.size())
        return std::nullopt;
    return digest;
}

}  // namespace vazadar
