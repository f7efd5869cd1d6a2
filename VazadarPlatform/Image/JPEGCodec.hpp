#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vazadar {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// Baseline JPEG from B,G,R,X pixels (Cairo's RGB24/ARGB32 memory order), optimized Huffman.
std::optional<std::vector<uint8_t>> encodeJPEG(const uint8_t* bgrx, int width, int height, int stride, int quality);
// Full decode to RGB; nullopt on any error or corrupt-data warning.
std::optional<DecodedImage> decodeJPEG(std::span<const uint8_t> jpeg);

}  // namespace vazadar
