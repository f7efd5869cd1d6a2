#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusButton.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"
#include "Vazadar/VazadarUI/Popover/PagerStatusSegment.hpp"
#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

using Segment = PagerBarMetrics::StatusSegment;
using Tone = PagerDeviceStatusTone;
using State = PagerStatusSegment::State;

TEST(PagerDeviceStatusButtonTest, SegmentsSayTheirState) {
    struct Case {
        Segment segment;
        PagerDeviceStatus status;
        Tone tone;
        const char* text;
    };
    const Case cases[] = {
        {Segment::keypad, {.keypadReleased = true}, Tone::disconnected, "Keypad not connected, open keypad settings"},
        {Segment::keypad, {.keypadConnected = true}, Tone::connected, "Keypad connected, open keypad settings"},
        {Segment::keypad, {.keypadConnected = true, .keypadReleased = true}, Tone::released,
         "Keypad connected but released, open keypad settings"},
        {Segment::phone, {.phoneConnected = true}, Tone::connected, "Phone connected, open phone settings"},
        {Segment::phone, {.phoneEnabled = true}, Tone::disconnected, "Phone not connected, open phone settings"},
        {Segment::phone, {}, Tone::disabled, "Phone pad disabled, open phone settings"},
        {Segment::checkSetup, {}, Tone::connected, "Setup OK, open Check setup"},
        {Segment::checkSetup, {.checkSetupStatus = CheckSetupStatus::warning}, Tone::released,
         "Setup needs a look, open Check setup"},
        {Segment::checkSetup, {.checkSetupStatus = CheckSetupStatus::problem}, Tone::disconnected,
         "Setup problem found, open Check setup"},
    };
    for (const auto& c : cases) {
        const auto [tone, text] = PagerDeviceStatusButton::describe(c.segment, c.status);
        EXPECT_EQ(tone, c.tone) << c.text;
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(pagerDeviceStatusTone(3), Tone::released);
    EXPECT_EQ(pagerDeviceStatusTone(4), std::nullopt);
}

TEST(PagerDeviceStatusButtonTest, SegmentsOpenTheirSettingsAndShowTheirColours) {
    testing::qtTestApplication();
    std::vector<std::string> opened;
    PagerDeviceStatusButton button(std::make_shared<PagerOpticalCenter>());
    const PagerBarMetrics metrics{.height = 48};
    button.apply(metrics, {.keypadConnected = true, .checkSetupStatus = CheckSetupStatus::warning},
                 {[&] { opened.push_back("keypad"); }, [&] { opened.push_back("phone"); },
                  [&] { opened.push_back("check"); }});
    EXPECT_EQ(button.size(), QSize(3 * 36 + 2, 36));
    for (Segment segment : {Segment::keypad, Segment::phone, Segment::checkSetup})
        QTest::mouseClick(button.segment(segment), Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(opened, (std::vector<std::string>{"keypad", "phone", "check"}));
    EXPECT_EQ(button.segment(Segment::phone)->toolTip(), "Phone pad disabled, open phone settings");
    EXPECT_EQ(button.segment(Segment::phone)->accessibleName(), "Phone pad disabled, open phone settings");

    // Right edge of the keypad cell: no border there, no glyph.
    auto fillAt = [](PagerStatusSegment* segment) { return segment->grab().toImage().pixelColor(34, 18).rgb(); };
    auto* check = button.segment(Segment::checkSetup);
    auto* keypad = button.segment(Segment::keypad);
    EXPECT_EQ(fillAt(keypad), PagerStatusSegment::colours(Tone::connected, State::normal).first.rgb());
    // Hover on the warning segment takes the released hover colours; closing the panel clears it.
    QEnterEvent enter(QPointF(18, 18), QPointF(18, 18), QPointF(18, 18));
    QApplication::sendEvent(check, &enter);
    EXPECT_EQ(check->state(), State::hover);
    EXPECT_EQ(check->grab().toImage().pixelColor(2, 18).rgb(),
              PagerStatusSegment::colours(Tone::released, State::hover).first.rgb());
    button.panelClosed();
    EXPECT_EQ(check->state(), State::normal);
    // Pressed: pressed colours, shrunk so the corner shows no fill.
    QTest::mousePress(keypad, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(keypad->state(), State::pressed);
    keypad->pressTween().animation()->setCurrentTime(120);
    const QImage pressed = keypad->grab().toImage();
    EXPECT_EQ(pressed.pixelColor(33, 18).rgb(), PagerStatusSegment::colours(Tone::connected, State::pressed).first.rgb());
    EXPECT_NE(pressed.pixelColor(35, 0).rgb(), PagerStatusSegment::colours(Tone::connected, State::pressed).first.rgb());
    QTest::mouseRelease(keypad, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(opened.back(), "keypad");
}

TEST(PagerDeviceStatusButtonTest, PressScaleEasesUnlessMotionIsReduced) {
    testing::qtTestApplication();
    const PagerBarMetrics metrics{.height = 48};
    for (bool reduceMotion : {false, true}) {
        PagerDeviceStatusButton button(std::make_shared<PagerOpticalCenter>());
        button.apply(metrics, {.keypadConnected = true}, {}, reduceMotion);
        auto* keypad = button.segment(Segment::keypad);
        const QRgb pressedFill = PagerStatusSegment::colours(Tone::connected, State::pressed).first.rgb();
        // Top-left, just inside the rounded corner: covered at full size, bare once shrunk.
        const auto nearCorner = [&] {
            QImage image(keypad->size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            keypad->render(&image, {}, {}, QWidget::DrawChildren);
            return image.pixel(2, 2);
        };
        QTest::mousePress(keypad, Qt::LeftButton, {}, QPoint(18, 18));
        if (reduceMotion) {
            EXPECT_EQ(keypad->pressScale(), 0.94);
        } else {
            // Pressed colours at once; the scale eases out over 0.12 s.
            EXPECT_EQ(keypad->pressScale(), 1);
            EXPECT_NE(nearCorner(), 0u);
            keypad->pressTween().animation()->setCurrentTime(60);
            EXPECT_NEAR(keypad->pressScale(), 1 - 0.06 * UnitCurve::easeOut()(0.5), 1e-6);
            EXPECT_LT(keypad->pressScale(), 0.97);
            keypad->pressTween().animation()->setCurrentTime(120);
        }
        EXPECT_EQ(keypad->pressScale(), 0.94);
        EXPECT_EQ(qAlpha(nearCorner()), 0) << reduceMotion;
        QTest::mouseRelease(keypad, Qt::LeftButton, {}, QPoint(18, 18));
        if (!reduceMotion) {
            EXPECT_EQ(keypad->pressScale(), 0.94);
            keypad->pressTween().animation()->setCurrentTime(120);
        }
        EXPECT_EQ(keypad->pressScale(), 1);
        EXPECT_NE(nearCorner(), pressedFill);
    }
}

}  // namespace
}  // namespace vazadar
