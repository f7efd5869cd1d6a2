#include "VazadarPlatform/Crypto/SecureRandom.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Crypto/ByteData.hpp"

namespace vazadar {

bool secureRandomBytes(std::span<unsigned char> out) { return fillSecureRandom(out).has_value(); }

std::expected<void, CryptoError> fillSecureRandom(std::span<unsigned char> out) {
    if (out.size() > static_cast<size_t>(INT_MAX)) return std::unexpected(CryptoError{CryptoError::Kind::invalidLength});
    if (out.empty()) return {};
    const int status = RAND_bytes(out.data(), static_cast<int>(out.size()));
    if (status != 1) return std::unexpected(CryptoError{CryptoError::Kind::randomGenerationFailed, status});
    return {};
}

std::expected<std::string, CryptoError> secureRandomData(size_t count) {
    if (count > static_cast<size_t>(INT_MAX)) return std::unexpected(CryptoError{CryptoError::Kind::invalidLength});
    std::string bytes(count, '\0');
    auto filled = fillSecureRandom({byteData(bytes), bytes.size()});
    if (!filled) return std::unexpected(filled.error());
    return bytes;
}

void secureRandomBytesOrAbort(std::span<unsigned char> out) {
    constexpr size_t chunk = static_cast<size_t>(INT_MAX);
    for (size_t done = 0; done < out.size(); done += chunk) {
        if (!secureRandomBytes(out.subspan(done, std::min(chunk, out.size() - done)))) {
            std::fputs("secure random generator failed\n", stderr);
            std::abort();
        }
    }
}

std::string randomHexToken(size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (!secureRandomBytes(bytes)) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    return lowercaseHex(bytes);
}

std::string randomUUIDText() {
    std::vector<unsigned char> bytes(16);
    if (!secureRandomBytes(bytes)) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return uppercaseUUIDText(bytes);
}

}  // namespace vazadar
