// Golden images of whole rendered keys (light, texts, hub wave). VAZADAR_UPDATE_GOLDENS=1
// rewrites the PNGs.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>

#include "tests/VazadarRender/Keys/FrostedKeypadRendererTestAccess.hpp"
#include "tests/support/BuildLocations.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

namespace {

constexpr double frameTime = 800000000.25;

fs::path goldenPath(const std::string& name) {
    return vazadar::testing::sourceDir() / "tests" / "VazadarRender" / "Keys" / "golden" / (name + ".png");
}

void compareKey(const std::string& name, const KeyExportImage& image) {
    ASSERT_EQ(image.width, 118);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 118, 118);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < 118; ++y)
        for (int x = 0; x < 118; ++x) {
            const uint8_t* p = &image.rgba[static_cast<size_t>((y * 118 + x) * 4)];
            unsigned char* q = data + y * stride + x * 4;
            q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 255;
        }
    cairo_surface_mark_dirty(surface);
    const fs::path path = goldenPath(name);
    const char* update = std::getenv("VAZADAR_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        return;
    }
    ASSERT_TRUE(fs::exists(path)) << path;
    cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(golden), CAIRO_STATUS_SUCCESS);
    const unsigned char* b = cairo_image_surface_get_data(golden);
    const int strideB = cairo_image_surface_get_stride(golden);
    long total = 0, differing = 0, largest = 0;
    for (int y = 0; y < 118; ++y)
        for (int x = 0; x < 118; ++x)
            for (int c = 0; c < 3; ++c) {
                long d = std::labs(long(data[y * stride + x * 4 + c]) - long(b[y * strideB + x * 4 + c]));
                total += d;
                largest = std::max(largest, d);
                if (d > 24) ++differing;
            }
    cairo_surface_destroy(golden);
    cairo_surface_destroy(surface);
    EXPECT_LT(double(total) / (118.0 * 118.0 * 3.0), 1.0) << name;
    EXPECT_LT(differing, 80) << name << " (largest difference " << largest << ")";
}

SessionSnapshot session(const std::string& id, SessionActivity activity) {
    SessionSnapshot s;
    s.id = id;
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.title = "Parser rewrite";
    s.activity = activity;
    s.activitySince = Date{frameTime - 65};
    s.lastEventAt = Date{frameTime - 65};
    s.statusDetail = "Planning the change";
    return s;
}

std::vector<KeyExportImage> exportPage(std::vector<KeyContent> keys) {
    auto renderer = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    FrostedKeypadRendererTestAccess::setSeedOverride(*renderer, [](const SessionSnapshot&) { return 1.5f; });
    return renderer->exportKeys(PadLayout(std::move(keys), PadMode::grid()), 1, frameTime);
}

}  // namespace

TEST(KeyGolden, SessionKeysAndHub) {
    std::vector<KeyContent> keys = {KeyContent::session(session("a", SessionActivity::thinking)),
                                    KeyContent::session(session("b", SessionActivity::waitingPermission)),
                                    KeyContent::session(session("c", SessionActivity::error))};
    while (keys.size() < 8) keys.push_back(KeyContent::empty());
    keys.push_back(KeyContent::hub(HubSummary::make({{SessionActivity::thinking, 1}, {SessionActivity::error, 1}},
                                                    {SessionActivity::thinking, SessionActivity::error}, 0, 1, "All",
                                                    {AgentKind::claudeCode}, AgentKind::claudeCode,
                                                    {{AgentKind::claudeCode, 3}}, std::nullopt)));
    auto images = exportPage(keys);
    ASSERT_EQ(images.size(), 9u);
    compareKey("key-thinking", images[0]);
    compareKey("key-permission", images[1]);
    compareKey("key-error", images[2]);
    compareKey("key-empty", images[3]);
    compareKey("key-hub", images[8]);
}
