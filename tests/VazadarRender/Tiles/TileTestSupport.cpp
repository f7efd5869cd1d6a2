#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include "tests/support/BuildLocations.hpp"

namespace vazadar::test {

namespace fs = std::filesystem;

DetailTileText sessionText() {
    DetailTileText t(DetailTileText::Kind::session);
    t.uid = "claude-code/local/s1";
    t.title = "Parser rewrite";
    t.provider = "Claude Code";
    t.agent = AgentKind::claudeCode;
    t.state = "Working";
    t.activity = SessionActivity::tool;
    t.tool = "Edit";
    t.timer = "1:05";
    t.lines = {"Splitting the lexer", "Tests next"};
    return t;
}

uint32_t rgbAt(const TileImage& image, int x, int y) {
    const unsigned char* p = tilePixel(image, x, y);
    if (!p) return 0xFFFFFFFFu;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

int alphaAt(const TileImage& image, int x, int y) {
    const unsigned char* p = tilePixel(image, x, y);
    return p ? p[3] : -1;
}

long alphaSum(const TileImage& image) {
    cairo_surface_flush(image.get());
    long sum = 0;
    for (int y = 0; y < cairo_image_surface_get_height(image.get()); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(image.get()); ++x) sum += alphaAt(image, x, y);
    return sum;
}

int channelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

void compareGolden(const std::string& name, const TileImage& image) {
    ASSERT_TRUE(image);
    const fs::path path = vazadar::testing::sourceDir() / "tests" / "VazadarRender" / "Tiles" / "golden" / (name + ".png");
    const char* update = std::getenv("VAZADAR_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        fs::create_directories(path.parent_path());
        EXPECT_EQ(cairo_surface_write_to_png(image.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
        return;
    }
    ASSERT_TRUE(fs::exists(path)) << path;
    TileImage golden = adoptTileImage(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_TRUE(golden);
    const int w = cairo_image_surface_get_width(image.get()), h = cairo_image_surface_get_height(image.get());
    ASSERT_EQ(cairo_image_surface_get_width(golden.get()), w);
    ASSERT_EQ(cairo_image_surface_get_height(golden.get()), h);
    long total = 0, differing = 0;
    int largest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = rgbAt(image, x, y), b = rgbAt(golden, x, y);
            for (int shift : {0, 8, 16}) {
                int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                total += d;
                largest = std::max(largest, d);
                if (d > 24) ++differing;
            }
        }
    EXPECT_LT(double(total) / (double(w) * h * 3), 1.0) << name;
    EXPECT_LT(differing, w * h / 100) << name << " (largest difference " << largest << ")";
}

}  // namespace vazadar::test
