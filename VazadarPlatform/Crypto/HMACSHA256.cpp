#include "VazadarPlatform/Crypto/HMACSHA256.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

#include "VazadarPlatform/Base/Hex.hpp"

namespace vazadar {

std::optional<HMACSHA256Code> hmacSHA256(std::string_view key, std::string_view message) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), mac.data(), &length) ||
        length != 32)
        return std::nullopt;
    HMACSHA256Code code{};
    std::copy_n(mac.begin(), code.size(), code.begin());
    return code;
}

std::string hmacSHA256Hex(std::string_view key, std::string_view message) {
    auto code = hmacSHA256(key, message);
    return code ? lowercaseHex(*code) : std::string();
}

}  // namespace vazadar
