#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/SessionKeyText.hpp"

namespace vazadar {
namespace {

SessionKeyTextInput keyInput(int index) {
    SessionKeyTextInput in;
    in.name = "Session number " + std::to_string(index) + " with a longer name";
    in.phase.state = index % 2 == 0 ? OrbState::tool : OrbState::streaming;
    in.phase.t0 = 10;
    in.phase.line2 = "Bash";
    in.phase.line3 = index % 3 == 0 ? "" : "make -j8 all";
    in.phase.stream = "Streaming text for key " + std::to_string(index);
    in.phase.streamT0 = 10;
    in.now = 11.5 + index;
    in.mark = KeyGlyph::Mark::monogram("Cc");
    in.isRemote = index % 4 == 0;
    return in;
}

std::vector<uint8_t> render(int index, const FontSet& fonts) {
    test::KeySurface key(1.0, 118, true);
    drawSessionKeyText(key.canvas(), keyInput(index), fonts, PaletteSet::standard());
    cairo_surface_flush(key.surface());
    const uint8_t* data = cairo_image_surface_get_data(key.surface());
    return std::vector<uint8_t>(data, data + cairo_image_surface_get_stride(key.surface()) * 118);
}

TEST(ParallelKeyTextTest, NineWorkersDrawWhatOneThreadDraws) {
    const FontSet& fonts = test::shippedFonts();
    std::vector<std::vector<uint8_t>> serial;
    for (int i = 0; i < 9; ++i) serial.push_back(render(i, fonts));
    std::vector<std::vector<uint8_t>> parallel(9);
    std::vector<int> mismatches(9, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < 9; ++i) {
        workers.emplace_back([&, i] {
            for (int round = 0; round < 10; ++round) {
                auto pixels = render(i, fonts);
                if (pixels != serial[static_cast<size_t>(i)]) ++mismatches[static_cast<size_t>(i)];
            }
        });
    }
    for (auto& w : workers) w.join();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mismatches[static_cast<size_t>(i)], 0) << "key " << i;
}

}  // namespace
}  // namespace vazadar
