// Orb views on the offscreen platform with the real raster cache.
#include "Vazadar/VazadarUI/Orbs/OrbImageView.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Vazadar/VazadarUI/Orbs/OrbImageProvider.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

OrbImageState thinking() {
    OrbImageState s = OrbImageView::defaultState();
    s.activity = SessionActivity::thinking;
    s.since = Date{800000000};
    s.id = "s1";
    s.followsReduceMotion = false;
    return s;
}

bool pump(const std::function<bool()>& done) {
    return testing::waitFor([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

TEST(OrbImageView, AnimatesOnlyWhileShownAndTheProviderIsVisible) {
    testing::qtTestApplication();
    double clock = 800000000;
    OrbImageProvider provider([&] { return clock; }, 15, "test", [] { return false; });
    bool told = false;
    provider.onVisibilityChange = [&](bool visible) { told = visible; };
    OrbImageView view(&provider);
    view.resize(34, 34);
    view.setState(thinking());
    view.show();
    EXPECT_EQ(view.appliedCount(), 0);  // the provider is hidden
    EXPECT_FALSE(provider.timerActive());

    provider.setVisible(true);
    EXPECT_TRUE(told);
    ASSERT_TRUE(pump([&] { return view.appliedCount() > 0; }));
    EXPECT_EQ(view.shownImage().width(), view.renderState().pixels);
    EXPECT_TRUE(provider.timerActive());

    // A new frame of the clock gives a new picture.
    const auto before = view.appliedCount();
    clock += 1;
    provider.refresh(true);
    ASSERT_TRUE(pump([&] { return view.appliedCount() > before; }));

    view.hide();
    EXPECT_FALSE(provider.timerActive());
    view.show();
    EXPECT_TRUE(provider.timerActive());

    provider.setVisible(false);
    EXPECT_FALSE(told);
    EXPECT_FALSE(provider.timerActive());
    const auto hidden = view.appliedCount();
    provider.refresh(true);
    provider.rasterQueue().sync([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.appliedCount(), hidden);
}

TEST(OrbImageView, StillOrbsGetOnePictureAndNoTimer) {
    testing::qtTestApplication();
    OrbImageProvider provider([] { return 800000000.0; }, 15, "test", [] { return false; });
    provider.setVisible(true);
    OrbImageView view(&provider);
    view.resize(20, 20);
    view.setStill(true);
    view.setState(thinking());
    view.show();
    ASSERT_TRUE(pump([&] { return view.appliedCount() == 1; }));
    EXPECT_FALSE(provider.timerActive());
    provider.refresh(true);
    provider.rasterQueue().sync([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.appliedCount(), 1);
}

}  // namespace
}  // namespace vazadar

#include "Vazadar/VazadarUI/Orbs/StillOrbImages.hpp"

namespace vazadar {
namespace {

TEST(StillOrbImages, OnePicturePerStateWithClampedSize) {
    StillOrbImages stills;
    OrbImageState state = thinking();
    state.pixels = 40;
    const QImage first = stills.image(state, 800000000);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), 40);
    EXPECT_EQ(stills.image(state, 800000009).cacheKey(), first.cacheKey());
    EXPECT_EQ(stills.count(), 1u);
    state.pixels = 0;
    EXPECT_EQ(stills.image(state, 800000000).width(), 1);
    const std::pair<int64_t, int64_t> cases[] = {{-5, 1}, {0, 1}, {68, 68}, {512, 512}, {1 << 20, 512}};
    for (auto [pixels, expected] : cases) EXPECT_EQ(StillOrbImages::clampedPixels(pixels), expected) << pixels;
}

}  // namespace
}  // namespace vazadar
