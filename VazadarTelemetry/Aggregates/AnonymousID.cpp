#include "VazadarTelemetry/Aggregates/AnonymousID.hpp"

#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar {

AnonymousIDCharacters anonymousIDCharacters(std::string_view text) { return anonymousIDCharacters({text}); }

AnonymousIDCharacters anonymousIDCharacters(std::initializer_list<std::string_view> parts) {
    static constexpr char digits[] = "0123456789abcdef";
    AnonymousIDCharacters out{};
    const auto digest = sha256(parts);
    if (!digest) return out;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        out[2 * i] = digits[(*digest)[i] >> 4];
        out[2 * i + 1] = digits[(*digest)[i] & 0x0F];
    }
    return out;
}

std::string anonymousID(std::string_view text) {
    const auto characters = anonymousIDCharacters(text);
    return std::string(characters.data(), characters.size());
}

}  // namespace vazadar
