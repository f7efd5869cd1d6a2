#include "VazadarPlatform/Crypto/HMACSHA256.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Crypto/ByteData.hpp"

namespace vazadar {

std::optional<SHA256Digest> hmacSHA256(std::string_view key, std::string_view message) {
    if (key.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    SHA256Digest mac{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), byteData(message),
              message.size(), mac.data(), &length) ||
        length != mac.size())
        return std::nullopt;
    return mac;
}

std::string hmacSHA256Hex(std::string_view key, std::string_view message) {
    auto mac = hmacSHA256(key, message);
    return mac ? lowercaseHex(*mac) : std::string();
}

}  // namespace vazadar
