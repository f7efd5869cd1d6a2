#include "Vazadar/VazadarUI/Popover/PagerBar.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QTest>

#include "Vazadar/VazadarUI/Popover/PagerArrowPairFace.hpp"
#include "Vazadar/VazadarUI/Popover/PagerMenuButton.hpp"
#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"
#include "Vazadar/VazadarUI/Popover/PagerStatusSegment.hpp"
#include "Vazadar/VazadarUI/Popover/PagerThumbnail.hpp"
#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(PagerBarTest, CapacityAndBreath) {
    const PagerBarMetrics at40{.height = 40};
    EXPECT_EQ(PagerBar::capacity(400, at40), 2);
    EXPECT_EQ(PagerBar::capacity(200, at40), 1);
    EXPECT_EQ(PagerBar::capacity(1000, {.height = 48}), 10);  // (1000 - 24 - 304) / 67
    struct Case {
        std::optional<double> clock;
        bool reduceMotion;
        double breath;
    };
    const Case cases[] = {{0, false, 1},  {0.8, false, 0.875}, {1.6, false, 0.75}, {2.4, false, 0.875},
                          {3.2, false, 1}, {1.6, true, 1},     {std::nullopt, false, 1}};
    for (const auto& c : cases) {
        EXPECT_NEAR(PagerBar::breath(c.clock, c.reduceMotion), c.breath, 1e-9) << c.clock.value_or(-1);
    }
    // Between the turning points the curve eases: a quarter of the way in it has sunk less than a quarter.
    EXPECT_GT(PagerBar::breath(0.4, false), 1 - 0.25 * 0.25);
}

PagerBar::Fields fields(PagerBarModel model, std::vector<int64_t>& steps) {
    PagerBar::Fields f;
    f.model = std::move(model);
    f.width = 600;
    f.previousLabel = "Previous page";
    f.nextLabel = "Next page";
    f.page = [&steps](int64_t n) { steps.push_back(n); };
    f.metrics = {.height = 48};
    return f;
}

PagerBarModel model(int pageCount, int64_t current, bool showsPrevious, bool showsNext) {
    PagerBarModel m;
    m.pages.resize(size_t(pageCount));
    m.current = current;
    m.showsPrevious = showsPrevious;
    m.showsNext = showsNext;
    m.mapInteractive = true;
    return m;
}

TEST(PagerBarTest, ArrowsAndMapPage) {
    testing::qtTestApplication();
    std::vector<int64_t> steps;
    PagerBar bar(std::make_shared<PagerOpticalCenter>());
    bar.apply(fields(model(4, 0, false, true), steps));
    bar.show();
    EXPECT_EQ(bar.size(), QSize(600, 48));
    EXPECT_FALSE(bar.previousButton()->isEnabled());
    EXPECT_TRUE(bar.nextButton()->isEnabled());
    EXPECT_EQ(bar.nextButton()->toolTip(), "Next page");
    EXPECT_FALSE(bar.arrowFace()->previousActive());
    QTest::mouseClick(bar.previousButton(), Qt::LeftButton);
    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    EXPECT_EQ(steps, (std::vector<int64_t>{1}));
    // The map jumps by the difference from the current page.
    bar.apply(fields(model(4, 2, true, true), steps));
    QTest::mouseClick(bar.miniMap()->thumbnails()[0], Qt::LeftButton);
    EXPECT_EQ(steps.back(), -2);
    // The map sits in the middle of the bar.
    const QRect map = bar.miniMap()->geometry();
    EXPECT_NEAR(map.center().x(), 300, 1);

    // No live arrow: the area is hidden once it has faded, reserved, and announces nothing.
    bar.apply(fields(model(1, 0, false, false), steps));
    EXPECT_FALSE(bar.previousButton()->isVisible());
    EXPECT_FALSE(bar.nextButton()->isVisible());
    bar.arrowOpacityTween().animation()->setCurrentTime(280);
    bar.arrowShiftTween().animation()->setCurrentTime(420);
    EXPECT_FALSE(bar.arrowFace()->isVisible());
    // The map stays centred while the pages that left shrink away.
    auto* shrinking = bar.miniMap();
    EXPECT_EQ(shrinking->slotPages(), (std::vector<int64_t>{0, 1, 2, 3}));
    for (int64_t page : {1, 2, 3}) shrinking->growthTween(page)->animation()->setCurrentTime(210);
    EXPECT_LT(shrinking->width(), 4 * 67);
    EXPECT_NEAR(shrinking->geometry().center().x(), 300, 1);
    for (int64_t page : {1, 2, 3}) shrinking->growthTween(page)->animation()->setCurrentTime(420);
    EXPECT_EQ(shrinking->width(), 67);
    EXPECT_NEAR(shrinking->geometry().center().x(), 300, 1);
}

TEST(PagerBarTest, ArrowAreaFadesAndSlidesWhenItStopsBeingLive) {
    testing::qtTestApplication();
    std::vector<int64_t> steps;
    PagerBar bar(std::make_shared<PagerOpticalCenter>());
    bar.apply(fields(model(4, 0, false, true), steps));
    bar.show();
    EXPECT_EQ(bar.arrowFace()->x(), 6);
    EXPECT_EQ(bar.arrowFace()->faceOpacity(), 1);

    bar.apply(fields(model(1, 0, false, false), steps));
    // Clicks stop at once; the drawing fades over 0.28 s and slides over 0.42 s.
    EXPECT_FALSE(bar.nextButton()->isVisible());
    EXPECT_TRUE(bar.arrowFace()->isVisible());
    bar.arrowOpacityTween().animation()->setCurrentTime(140);
    bar.arrowShiftTween().animation()->setCurrentTime(210);
    EXPECT_NEAR(bar.arrowFace()->faceOpacity(), 1 - PagerTween::fadeCurve()(0.5), 1e-6);
    EXPECT_NEAR(bar.arrowFace()->x(), 6 - 12 * PagerTween::moveCurve()(0.5), 1);
    // The plate shows through at partial strength.
    const QPoint plate = bar.arrowFace()->geometry().topLeft() + QPoint(36 + 10, 4);
    const QColor halfway = bar.grab().toImage().pixelColor(plate);
    EXPECT_GT(halfway.red(), 0x0B);
    EXPECT_LT(halfway.red(), 0x1F);
    bar.arrowOpacityTween().animation()->setCurrentTime(280);
    bar.arrowShiftTween().animation()->setCurrentTime(420);
    EXPECT_FALSE(bar.arrowFace()->isVisible());
    EXPECT_EQ(bar.arrowFace()->x(), 6 - 12);

    // Live again: back in view, sliding in from where it is.
    bar.apply(fields(model(4, 1, true, true), steps));
    EXPECT_TRUE(bar.nextButton()->isVisible());
    bar.arrowOpacityTween().animation()->setCurrentTime(280);
    bar.arrowShiftTween().animation()->setCurrentTime(420);
    EXPECT_EQ(bar.arrowFace()->x(), 6);
    EXPECT_EQ(bar.arrowFace()->faceOpacity(), 1);
}

TEST(PagerBarTest, ChevronsFadeWithTheirArrows) {
    testing::qtTestApplication();
    std::vector<int64_t> steps;
    PagerBar bar(std::make_shared<PagerOpticalCenter>());
    bar.apply(fields(model(4, 0, false, true), steps));
    auto& previous = bar.arrowFace()->chevronTween(false);
    EXPECT_EQ(previous.value(), 0.3);
    EXPECT_EQ(bar.arrowFace()->chevronTween(true).value(), 1);
    bar.apply(fields(model(4, 1, true, true), steps));
    previous.animation()->setCurrentTime(150);
    EXPECT_NEAR(previous.value(), 0.3 + 0.7 * PagerTween::fadeCurve()(0.5), 1e-6);
    previous.animation()->setCurrentTime(300);
    EXPECT_EQ(previous.value(), 1);
}

TEST(PagerBarTest, DeviceChangesCrossFadeUnlessMotionIsReduced) {
    testing::qtTestApplication();
    using Tone = PagerDeviceStatusTone;
    using State = PagerStatusSegment::State;
    const QRgb connected = PagerStatusSegment::colours(Tone::connected, State::normal).first.rgb();
    const QRgb disconnected = PagerStatusSegment::colours(Tone::disconnected, State::normal).first.rgb();
    for (bool reduceMotion : {false, true}) {
        std::vector<int64_t> steps;
        PagerBar bar(std::make_shared<PagerOpticalCenter>());
        auto f = fields(model(2, 0, false, true), steps);
        f.reduceMotion = reduceMotion;
        f.device.keypadConnected = true;
        bar.apply(f);
        auto* keypad = bar.deviceStatus()->segment(PagerBarMetrics::StatusSegment::keypad);
        auto* phone = bar.deviceStatus()->segment(PagerBarMetrics::StatusSegment::phone);
        // The first value is drawn at once.
        EXPECT_FALSE(keypad->fadeTween().running());
        const auto fillAt = [&] { return keypad->grab().toImage().pixelColor(34, 18).rgb(); };
        EXPECT_EQ(fillAt(), connected);

        f.device.keypadConnected = false;
        bar.apply(f);
        EXPECT_FALSE(phone->fadeTween().running()) << "an unchanged segment keeps still";
        if (reduceMotion) {
            EXPECT_FALSE(keypad->fadeTween().running());
            EXPECT_EQ(fillAt(), disconnected);
            continue;
        }
        EXPECT_EQ(fillAt(), connected);
        keypad->fadeTween().animation()->setCurrentTime(150);
        const double v = PagerTween::fadeCurve()(0.5);
        const QColor mid = QColor::fromRgb(fillAt());
        const QColor from = QColor::fromRgb(connected);
        const QColor to = QColor::fromRgb(disconnected);
        EXPECT_NEAR(mid.red(), from.red() + v * (to.red() - from.red()), 2);
        EXPECT_NEAR(mid.green(), from.green() + v * (to.green() - from.green()), 2);
        keypad->fadeTween().animation()->setCurrentTime(300);
        EXPECT_EQ(fillAt(), disconnected);
        // Re-applying the same device state starts nothing new.
        bar.apply(f);
        EXPECT_FALSE(keypad->fadeTween().running());
    }
}

TEST(PagerBarTest, DrawsItsPartsAndFillsTheMenuOnOpening) {
    testing::qtTestApplication();
    std::vector<int64_t> steps;
    int fills = 0;
    auto f = fields(model(2, 0, false, true), steps);
    f.menuItems = [&](QMenu& menu) {
        ++fills;
        menu.addAction(QStringLiteral("Quit Vazadar"));
    };
    PagerBar bar(std::make_shared<PagerOpticalCenter>());
    bar.apply(f);
    const QImage image = bar.grab().toImage();
    // Bar background between the parts, the arrow plate, and the rounded bottom corner leaves the bar's own corner undrawn.
    EXPECT_EQ(image.pixelColor(300, 2).rgb(), QColor(0x0B, 0x0B, 0x0A).rgb());
    const QPoint plate = bar.arrowFace()->geometry().topLeft() + QPoint(36 + 10, 4);
    EXPECT_EQ(image.pixelColor(plate).rgb(), QColor(0x1F, 0x1A, 0x12).rgb());
    EXPECT_NE(image.pixelColor(599, 47).rgb(), QColor(0x0B, 0x0B, 0x0A).rgb());
    EXPECT_EQ(bar.menuButton()->accessibleName(), "Vazadar menu");
    bar.menuButton()->openMenu();
    EXPECT_EQ(fills, 1);
    ASSERT_EQ(bar.menuButton()->menu()->actions().size(), 1);
    bar.menuButton()->menu()->close();
    bar.menuButton()->openMenu();
    EXPECT_EQ(bar.menuButton()->menu()->actions().size(), 1);
    bar.menuButton()->menu()->close();
}

}  // namespace
}  // namespace vazadar
