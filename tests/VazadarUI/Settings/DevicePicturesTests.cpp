// The keypad and phone pictures offscreen: where the key images show through the body, the
// body's colours, the shadows that alone follow dark and light, the slot's sizes, and a body
// drawn once however often the keys change.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <memory>

#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/DeviceSlot.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/KeypadDevice.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/PhoneDevice.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

using pictures::DeviceSlot;
using pictures::KeypadDevice;
using pictures::PhoneDevice;

// A composite whose every key is one colour.
PadImageRef composite(QColor colour) {
    std::array<PadImageRef, 9> keys;
    std::vector<uint8_t> rgb(118 * 118 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = uint8_t(colour.red());
        rgb[i + 1] = uint8_t(colour.green());
        rgb[i + 2] = uint8_t(colour.blue());
    }
    for (auto& key : keys) key = PadImage::fromRGB(rgb, 118, 118);
    return keypadCompositeImage(keys);
}

// A slot of `width` in a themed window, drawn over transparency.
struct SlotRig {
    SlotRig(double width, DeviceSlotLayout layout, pictures::DevicePicture* picture, bool dark) {
        Theme::set(&window, dark ? Theme::dark() : Theme::light());
        slot = new DeviceSlot(layout, picture, &window);
        slot->setGeometry(0, 0, int(width), slot->heightForWidth(int(width)));
        window.resize(int(width) + 200, 600);
    }
    QImage draw() {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The application comes before the window and the picture handed in.
    QApplication& app = testing::qtTestApplication();
    QWidget window;
    DeviceSlot* slot;
};

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// A point of the keypad picture, in body units, in the window's pixels.
QPoint at(const KeypadDevice& picture, double x, double y) {
    const QRectF r = picture.pictureRect();
    const double u = r.width() / 1000;
    return picture.mapToParent(QPointF(r.left() + x * u, r.top() + y * u).toPoint());
}

TEST(KeypadPicture, KeysShowThroughTheBodyAndOnlyTheShadowsFollowTheAppearance) {
    testing::qtTestApplication();  // before the first widget
    for (int width : {299, 200}) {
        std::array<QImage, 2> drawn;
        std::array<int, 2> shadowAlpha{};
        for (bool dark : {true, false}) {
            auto* picture = new KeypadDevice;
            SlotRig rig(width, DeviceSlotLayout{}, picture, dark);
            picture->setImage(composite(QColor(220, 40, 60)));
            const QImage image = rig.draw();
            drawn[dark] = image;
            EXPECT_EQ(picture->accessibleName(), "MX Creative Keypad, live keys");
            EXPECT_EQ(picture->parentWidget(), &rig.window) << "the picture lies beside its slot";
            // The centre of each key window shows the key's picture.
            for (int key = 0; key < 9; ++key) {
                const QPoint centre = at(*picture, 139.5 + 263.78 * (key % 3) + 98.5, 134 + 263.78 * (key / 3) + 98.5);
                EXPECT_LE(distance(image.pixelColor(centre), QColor(220, 40, 60)), 12) << width << " key " << key;
            }
            // The face between the wells is the body's grey.
            const QColor face = image.pixelColor(at(*picture, 60, 600));
            EXPECT_LE(distance(face, QColor(68, 68, 71)), 15) << width;
            EXPECT_EQ(face.alpha(), 255);
            // Under the body the ground shadow.
            shadowAlpha[dark] = image.pixelColor(at(*picture, 500, 1200)).alpha();
            EXPECT_GT(shadowAlpha[dark], 0) << width;
        }
        EXPECT_GT(shadowAlpha[true], shadowAlpha[false]) << "the dark shadow is deeper";
        // Only the shadows differ: the body above their reach is the same in both.
        const QImage& darkImage = drawn[true];
        const QImage& lightImage = drawn[false];
        int differing = 0;
        const int aboveShadows = width;  // 1000 units down the 1175-unit body
        for (int y = 0; y < aboveShadows; y += 3)
            for (int x = 0; x < width; x += 3)
                if (darkImage.pixel(x, y) != lightImage.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << width;
    }
}

TEST(KeypadPicture, DarkKeysWithoutACompositeAndABodyDrawnOnce) {
    testing::qtTestApplication();  // before the first widget
    auto* picture = new KeypadDevice;
    SlotRig rig(299, DeviceSlotLayout{}, picture, true);
    EXPECT_EQ(picture->accessibleName(), "MX Creative Keypad, keys dark");
    QImage image = rig.draw();
    const QPoint centre = at(*picture, 139.5 + 98.5, 134 + 98.5);
    EXPECT_LE(distance(image.pixelColor(centre), QColor(11, 9, 8)), 3) << "a window without a key image";
    EXPECT_EQ(picture->hardware().draws(), 1);

    // New key composites replace only the image layer.
    for (QColor colour : {QColor(10, 200, 10), QColor(10, 10, 200)}) {
        picture->setImage(composite(colour));
        image = rig.draw();
        EXPECT_LE(distance(image.pixelColor(centre), colour), 12);
    }
    EXPECT_EQ(picture->hardware().draws(), 1);
    Theme::set(&rig.window, Theme::light());
    rig.draw();
    EXPECT_EQ(picture->hardware().draws(), 2) << "a new appearance draws the body again";
}

TEST(PhonePicture, ScreenFrameAndShadows) {
    testing::qtTestApplication();  // before the first widget
    const DeviceSlotLayout phone{DeviceSlotLayout::phoneShare, DeviceSlotLayout::phoneAspect};
    std::array<int, 2> shadowAlpha{};
    for (bool dark : {true, false}) {
        auto* picture = new PhoneDevice;
        SlotRig rig(400, phone, picture, dark);
        EXPECT_EQ(picture->accessibleName(), "Phone, live preview of the phone pad");
        QImage image = rig.draw();
        const QRectF r = picture->pictureRect();
        EXPECT_NEAR(r.width(), 170, 0.01) << "round(0.5702 x 299) points offered";
        EXPECT_NEAR(r.width() / r.height(), PhoneDevice::aspect, 1e-9);
        const QPoint screen = picture->mapToParent(r.center().toPoint());
        EXPECT_EQ(image.pixelColor(screen), QColor(Qt::black)) << "no frame: a black screen";
        QImage frame(60, 120, QImage::Format_RGB32);
        frame.fill(QColor(240, 180, 20));
        picture->setImage(frame);
        image = rig.draw();
        EXPECT_LE(distance(image.pixelColor(screen), QColor(240, 180, 20)), 3);
        EXPECT_EQ(picture->hardware().draws(), 1) << "a new frame leaves the body as drawn";
        // The body's rim between the screen and the edge, and the shadow under the body.
        const QColor bezel = image.pixelColor(picture->mapToParent(QPointF(r.left() + 0.028 * r.width(), r.center().y()).toPoint()));
        EXPECT_LE(bezel.red(), 12) << "the bezel is near black";
        shadowAlpha[dark] = image.pixelColor(picture->mapToParent(QPointF(r.center().x(), r.bottom() + 0.04 * r.width()).toPoint())).alpha();
    }
    EXPECT_GT(shadowAlpha[true], shadowAlpha[false]);
}

TEST(DeviceSlot, SizesAndPlacesItsPictureInALayout) {
    testing::qtTestApplication();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* picture = new KeypadDevice;
    auto* slot = new DeviceSlot(DeviceSlotLayout{}, picture);
    EXPECT_TRUE(picture->isHidden()) << "kept out of sight until the slot has a parent";
    column->addWidget(slot);
    column->addStretch(1);
    EXPECT_EQ(slot->sizeHint(), QSize(300, 351));
    EXPECT_EQ(slot->heightForWidth(400), 351);
    EXPECT_EQ(slot->heightForWidth(200), 235);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(400, 500);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(slot->geometry(), QRect(0, 0, 400, 351));
    EXPECT_EQ(picture->parentWidget(), &window);
    // Offered 299 x 351 top-centred; the widget grows by the shadows' room.
    const QRect offered = picture->offeredRect().translated(picture->pos());
    EXPECT_EQ(offered.size(), QSize(299, 351));
    EXPECT_LE(std::abs(offered.center().x() - 200), 1);
    EXPECT_EQ(offered.top(), 0);
    EXPECT_GT(picture->height(), 351);
    EXPECT_TRUE(picture->isVisible());
    slot->hide();
    EXPECT_FALSE(picture->isVisible()) << "hidden with its slot";
    window.resize(200, 500);
    slot->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(picture->offeredRect().size(), QSize(200, 235));
    EXPECT_TRUE(picture->isVisible());
    delete slot;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<KeypadDevice*>().isEmpty()) << "the picture goes with its slot";
}

}  // namespace
}  // namespace vazadar
