#include "VazadarServiceHost/Crypto/CryptoHost.hpp"

#include <algorithm>
#include <vector>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/Ed25519.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"

namespace vazadar {

std::string CryptoHost::sha256Hex(std::string_view text) const { return vazadar::sha256Hex(text); }

std::string CryptoHost::sha256HexB64(std::string_view base64) const {
    return vazadar::sha256Hex(base64Decode(base64).value_or(std::string()));
}

bool CryptoHost::verifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature) const {
    const auto key = base64Decode(publicKey);
    if (!key) return false;
    const auto bytes = base64Decode(message);
    if (!bytes) return false;
    const auto signed_ = base64Decode(signature);
    if (!signed_) return false;
    return ed25519Verify(*key, *bytes, *signed_);
}

std::string CryptoHost::randomIdB64url(int64_t byteCount) const {
    std::vector<unsigned char> bytes(static_cast<size_t>(std::clamp<int64_t>(byteCount, 0, randomIdMaxBytes)));
    secureRandomBytesOrAbort(bytes);
    std::string text = base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    std::erase(text, '=');
    return text;
}

}  // namespace vazadar
