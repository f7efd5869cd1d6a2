#include "Vazadar/VazadarUI/Popover/PopoverView.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Vazadar/VazadarUI/Popover/PopoverBackdrop.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSymbolButton.hpp"
#include "Vazadar/VazadarUI/Popover/WhatsNewBanner.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

PopoverModel model(PopoverTileStyle style, PopoverFormFactor formFactor) {
    PopoverModel m;
    m.sessions = {testing::session("a", 0, SessionActivity::thinking)};
    m.tileStyle = style;
    m.layout = PopoverLayoutDescriptor{formFactor, 2.0, 1};
    return m;
}

PopoverView::Inputs inputs(PopoverModel m, bool dark = false) {
    PopoverView::Inputs in;
    in.model = std::move(m);
    in.actions = PopoverActions::inert();
    in.darkAppearance = dark;
    return in;
}

TEST(PopoverViewTest, WidthAndPictureFollowTheStyleAndFormFactor) {
    testing::qtTestApplication();
    struct Case {
        PopoverTileStyle style;
        PopoverFormFactor formFactor;
        int width;
    };
    const Case cases[] = {
        {PopoverTileStyle::mirror, PopoverFormFactor::portrait, 345},
        {PopoverTileStyle::detail, PopoverFormFactor::portrait, 404},
        {PopoverTileStyle::detail, PopoverFormFactor::list, 404},
        {PopoverTileStyle::detail, PopoverFormFactor::keypad, 602},
        {PopoverTileStyle::detail, PopoverFormFactor::landscape, 602},
    };
    for (const auto& c : cases) {
        PopoverPressRegistry presses;
        PopoverView view(nullptr, presses);
        view.apply(inputs(model(c.style, c.formFactor)));
        view.show();
        const QImage shot = view.grab().toImage();
        const double ratio = shot.devicePixelRatio();
        EXPECT_EQ(shot.width() / ratio, c.width) << toString(c.formFactor);
        EXPECT_EQ(shot.height() / ratio, view.height());
        EXPECT_GT(view.height(), view.grid()->pagerBar() ? 100 : 0);
        const bool detail = c.style == PopoverTileStyle::detail;
        EXPECT_EQ(view.backdrop()->dark(), detail);
        // Detail tiles sit on the dark fill; the corner shows it.
        if (detail) {
            EXPECT_EQ(shot.pixelColor(1, shot.height() - 2).rgb(), PopoverBackdrop::darkFill().rgb());
        }
    }
}

TEST(PopoverViewTest, ThemeIsDarkForDetailTilesWhateverTheAppearance) {
    testing::qtTestApplication();
    struct Case {
        PopoverTileStyle style;
        bool darkAppearance;
        bool darkTheme;
    };
    const Case cases[] = {
        {PopoverTileStyle::detail, false, true},
        {PopoverTileStyle::detail, true, true},
        {PopoverTileStyle::mirror, false, false},
        {PopoverTileStyle::mirror, true, true},
    };
    for (const auto& c : cases) {
        const auto m = model(c.style, PopoverFormFactor::keypad);
        EXPECT_EQ(PopoverView::theme(m, c.darkAppearance, std::nullopt).isDark, c.darkTheme);
        PopoverPressRegistry presses;
        PopoverView view(nullptr, presses);
        view.apply(inputs(m, c.darkAppearance));
        EXPECT_EQ(Theme::of(view.grid()).isDark, c.darkTheme);
    }
    const auto m = model(PopoverTileStyle::detail, PopoverFormFactor::keypad);
    EXPECT_EQ(PopoverView::theme(m, true, "no-such-face").typeface, TypefacePreset::googleSansFlex);
    EXPECT_EQ(PopoverView::theme(m, true, "inter").typeface, TypefacePreset::inter);
}

TEST(PopoverViewTest, TheBannerSitsAboveTheGridOnlyWithAnOffer) {
    testing::qtTestApplication();
    int dismissed = 0;
    PopoverPressRegistry presses;
    PopoverView view(nullptr, presses);
    auto in = inputs(model(PopoverTileStyle::detail, PopoverFormFactor::portrait));
    in.actions.dismissWhatsNew = [&] { ++dismissed; };
    view.apply(in);
    view.show();
    EXPECT_FALSE(view.banner()->isVisible());
    EXPECT_EQ(view.grid()->y(), 0);

    in.model.whatsNew = WhatsNewOffer{"2.4", "Faster tiles."};
    view.apply(in);
    EXPECT_TRUE(view.banner()->isVisible());
    EXPECT_EQ(view.banner()->width(), 404);
    EXPECT_GE(view.grid()->y(), view.banner()->height());
    view.banner()->closeButton()->click();
    EXPECT_EQ(dismissed, 1);

    // Switching the style remakes the backdrop with the other darkness.
    auto* before = view.backdrop();
    in.model.tileStyle = PopoverTileStyle::mirror;
    view.apply(in);
    EXPECT_NE(view.backdrop(), before);
    EXPECT_FALSE(view.backdrop()->dark());
    EXPECT_EQ(view.width(), 345);
}

}  // namespace
}  // namespace vazadar
