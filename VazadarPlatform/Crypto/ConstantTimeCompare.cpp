#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <string>

namespace vazadar {

bool constantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool constantTimeEqualAnyLength(std::string_view a, std::string_view b) {
    const size_t length = std::max(a.size(), b.size());
    if (length == 0) return true;
    std::string left(length, '\0'), right(length, '\0');
    std::copy(a.begin(), a.end(), left.begin());
    std::copy(b.begin(), b.end(), right.begin());
    const int bytesDiffer = CRYPTO_memcmp(left.data(), right.data(), length);
    const size_t lengthsDiffer = a.size() ^ b.size();
    return (static_cast<size_t>(bytesDiffer != 0) | lengthsDiffer) == 0;
}

}  // namespace vazadar
