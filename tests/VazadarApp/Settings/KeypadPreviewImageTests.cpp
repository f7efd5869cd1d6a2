// The still picture of the keys: rendered by a real key renderer, decoded and laid out as the
// keypad composite.
#include "Vazadar/VazadarApp/Settings/KeypadPreviewImage.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

std::vector<uint8_t> solid(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> bgrx(118 * 118 * 4);
    for (size_t i = 0; i < bgrx.size(); i += 4) {
        bgrx[i] = b;
        bgrx[i + 1] = g;
        bgrx[i + 2] = r;
        bgrx[i + 3] = 0xFF;
    }
    return *encodeJPEG(bgrx.data(), 118, 118, 118 * 4, 95);
}

// The centre pixel of key i in the composite.
std::array<uint8_t, 3> keyCentre(const PadImage& image, int key) {
    return image.pixel(158 * (key % 3) + 59, 158 * (key / 3) + 59);
}

bool near(std::array<uint8_t, 3> a, std::array<uint8_t, 3> b, int tolerance = 6) {
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
    return true;
}

constexpr std::array<uint8_t, 3> dark{KeypadComposite::missingRed, KeypadComposite::missingGreen,
                                      KeypadComposite::missingBlue};

TEST(KeypadPreviewImage, KeyImagesFallIntoTheirPlaces) {
    const std::vector<KeyImage> images = {
        {0, solid(200, 30, 30), 1},
        {4, solid(30, 200, 30), 2},
        {4, solid(30, 30, 200), 3},         // the later image of a key wins
        {-1, solid(255, 255, 255), 4},      // outside the keypad: skipped
        {9, solid(255, 255, 255), 5},
        {2, {0xFF, 0xD8, 0x00, 0x01}, 6},   // not a JPEG: the key shows dark
        {8, solid(250, 250, 0), 7},
    };
    const auto composite = keypadPreviewComposite(images);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->width(), 434);
    EXPECT_EQ(composite->height(), 434);
    EXPECT_TRUE(near(keyCentre(*composite, 0), {200, 30, 30}));
    EXPECT_TRUE(near(keyCentre(*composite, 4), {30, 30, 200}));
    EXPECT_TRUE(near(keyCentre(*composite, 8), {250, 250, 0}));
    for (int key : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(keyCentre(*composite, key), dark) << key;
    EXPECT_EQ(composite->pixel(138, 20), (std::array<uint8_t, 3>{0, 0, 0})) << "the gap between keys";
}

TEST(KeypadPreviewImage, RendersPageZeroOfTheSessions) {
    using testing::session;
    const std::vector<SessionSnapshot> sessions = {session("a", 0, SessionActivity::waitingPermission),
                                                   session("b", 1, SessionActivity::thinking)};
    const auto still = keypadPreviewImage(sessions, Appearance::standard());
    const auto none = keypadPreviewImage({}, Appearance::standard());
    ASSERT_NE(still, nullptr);
    ASSERT_NE(none, nullptr);
    // Every key gets a picture from a new renderer; the sessions' keys differ from empty ones.
    for (int key = 0; key < 9; ++key) EXPECT_NE(keyCentre(*none, key), dark) << key;
    EXPECT_FALSE(near(keyCentre(*still, 0), keyCentre(*none, 0), 20));
    EXPECT_FALSE(near(keyCentre(*still, 1), keyCentre(*none, 1), 20));
    EXPECT_TRUE(near(keyCentre(*still, 5), keyCentre(*none, 5), 2)) << "an empty key of both";
}

}  // namespace
}  // namespace vazadar
