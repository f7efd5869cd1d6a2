#pragma once
// An adapter's PNG icon checked strictly (size, signature, square IHDR) before any decode, then
// redrawn at 28 and 56 pixels; the sent bytes are never kept, only their SHA-256.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vazadar::AdapterIconNormalizer {

struct Failure {
    std::string code;  // "limit_exceeded" or "invalid_field"
    std::string field = "icon.png";
    bool operator==(const Failure&) const = default;
};

struct Icon {
    std::string png28;
    std::string png56;
    std::string pngSHA256;
};

inline constexpr size_t maxBase64Bytes = 43696;
inline constexpr size_t maxPNGBytes = 32768;
inline constexpr size_t maxRenderedBytes = 16384;

std::expected<Icon, Failure> normalize(std::string_view base64);

// The big-endian 32-bit number at `offset` (the caller checked the length).
uint32_t bigEndianUInt32(std::string_view bytes, size_t offset);

}  // namespace vazadar::AdapterIconNormalizer
