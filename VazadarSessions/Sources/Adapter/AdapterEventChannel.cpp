#include "VazadarSessions/Sources/Adapter/AdapterEventChannel.hpp"

#include <array>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"

namespace vazadar {

std::optional<AdapterEventChannel> AdapterEventChannel::make() {
    std::array<unsigned char, 32> bytes{};
    if (!secureRandomBytes(bytes)) return std::nullopt;
    AdapterEventChannel channel;
    channel.token = tokenText(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return channel;
}

std::string AdapterEventChannel::tokenText(const std::string& bytes) {
    std::string text;
    for (char c : base64Encode(bytes)) {
        if (c == '=') continue;
        text.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
    }
    return text;
}

}  // namespace vazadar
