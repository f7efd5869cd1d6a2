#include "VazadarPlatform/Crypto/SecureRandom.hpp"

#include <openssl/rand.h>

#include <climits>
#include <random>
#include <vector>

#include "VazadarPlatform/Base/Hex.hpp"

namespace vazadar {

bool secureRandomBytes(std::span<unsigned char> out) {
    if (out.size() > static_cast<size_t>(INT_MAX)) return false;
    return out.empty() || RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

std::string randomHexToken(size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (!secureRandomBytes(bytes)) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    return lowercaseHex(bytes);
}

}  // namespace vazadar
