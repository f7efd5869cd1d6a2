#pragma once
// Helpers of the key renderer tests: decoding JPEGs and crafting rasters.
#include <cstdint>
#include <optional>
#include <vector>

namespace vazadar::test {

struct DecodedJPEG {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<uint8_t> rgb;
};
// Decodes with libjpeg; nothing when the data is not a complete JPEG.
std::optional<DecodedJPEG> decodeJPEG(const std::vector<uint8_t>& jpeg);
// True when the image is baseline (SOF0) as the device requires.
bool isBaselineJPEG(const std::vector<uint8_t>& jpeg);
// True when every component of the frame is sampled at full resolution (4:4:4).
bool isFullChromaJPEG(const std::vector<uint8_t>& jpeg);

// A 118 x 118 B,G,R,X raster of hashed noise (the worst case for size).
std::vector<uint8_t> noiseRaster(uint32_t seed, int amplitude = 255);
// A smooth gradient raster that fits easily.
std::vector<uint8_t> gradientRaster();

}  // namespace vazadar::test
