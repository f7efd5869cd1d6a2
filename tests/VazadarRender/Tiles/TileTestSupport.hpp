#pragma once
// Shared helpers of the tile tests: sample texts, pixel reads and golden comparison.
#include <cstdint>
#include <string>

#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar::test {

// A Claude Code session tile: title, state, tool, timer and two body lines.
DetailTileText sessionText();

// 0xRRGGBB of a pixel of an RGB24 or ARGB32 image (premultiplied bytes as stored).
uint32_t rgbAt(const TileImage& image, int x, int y);
int alphaAt(const TileImage& image, int x, int y);
long alphaSum(const TileImage& image);
// Largest channel difference between two 0xRRGGBB colours.
int channelDistance(uint32_t a, uint32_t b);

// Compares an image with tests/VazadarRender/Tiles/golden/<name>.png (mean difference below 1,
// few pixels off by more than 24); VAZADAR_UPDATE_GOLDENS=1 rewrites the PNG.
void compareGolden(const std::string& name, const TileImage& image);

}  // namespace vazadar::test
