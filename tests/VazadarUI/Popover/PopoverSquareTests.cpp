#include "Vazadar/VazadarUI/Popover/PopoverSquare.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTextDocument>

#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Popover/PopoverFeedClocked.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

PadImageRef solid(int width, int height, QColor colour) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) {
        rgb.push_back(uint8_t(colour.red()));
        rgb.push_back(uint8_t(colour.green()));
        rgb.push_back(uint8_t(colour.blue()));
    }
    return PadImage::fromRGB(rgb, width, height);
}

// A keypad picture whose key k is filled with grey level 20 * k + 40, black between the keys.
PadImageRef keypadPicture() {
    std::vector<uint8_t> rgb(434 * 434 * 3, 0);
    for (int key = 0; key < 9; ++key) {
        const int x0 = (key % 3) * 158, y0 = (key / 3) * 158;
        for (int y = y0; y < y0 + 118; ++y)
            for (int x = x0; x < x0 + 118; ++x)
                for (int c = 0; c < 3; ++c) rgb[size_t((y * 434 + x) * 3 + c)] = uint8_t(20 * key + 40);
    }
    return PadImage::fromRGB(rgb, 434, 434);
}

struct Log {
    std::vector<std::string> calls;
    PopoverActions actions() {
        auto a = PopoverActions::inert();
        a.beginKeyPress = [this](int64_t k) { calls.push_back("begin " + std::to_string(k)); return true; };
        a.endKeyPress = [this](int64_t k) { calls.push_back("end " + std::to_string(k)); };
        a.cancelKeyPress = [this](int64_t k) { calls.push_back("cancel " + std::to_string(k)); };
        return a;
    }
};

QString spokenName(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }

TEST(PopoverSquareTest, MirrorSquaresCutTheirKeyAndClipTheirCorners) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    Log log;
    PopoverModel model;
    model.tileStyle = PopoverTileStyle::mirror;
    const auto content = KeyContent::session(testing::session("a", 4, SessionActivity::thinking));
    {
        // No keypad picture: black, not pressable, the spoken label still there.
        PopoverSquare square(nullptr, presses);
        int taps = 0;
        square.apply(KeyContent::empty(), 3, model, log.actions(), [&] { ++taps; }, {});
        EXPECT_EQ(square.size(), QSize(106, 106));
        EXPECT_EQ(square.grab().toImage().pixelColor(53, 53).rgb(), QColor(Qt::black).rgb());
        EXPECT_FALSE(square.pressView()->pressEnabled());
        square.accessibilityPress();
        EXPECT_EQ(taps, 0);
        EXPECT_EQ(spokenName(&square), "Key 4, Empty, ");
    }
    model.keypadPreview = keypadPicture();
    for (int64_t key : {0, 1, 2, 4}) {
        PopoverSquare square(nullptr, presses);
        square.apply(content, key, model, log.actions(), {}, {});
        const QImage image = square.grab().toImage();
        const int grey = int(20 * key + 40);
        EXPECT_EQ(image.pixelColor(53, 53).red(), grey) << key;
        // 13-point corners on key 0 (top left) and key 2 (top right) leave (3, 3) outside.
        const QColor topLeft = image.pixelColor(3, 3), topRight = image.pixelColor(102, 3);
        EXPECT_EQ(topLeft.red() == grey && topLeft.green() == grey, key != 0) << key;
        EXPECT_EQ(topRight.red() == grey && topRight.green() == grey, key != 2) << key;
        EXPECT_TRUE(square.pressView()->pressEnabled());
    }
}

TEST(PopoverSquareTest, DetailSquaresFollowTheirFeedSlotOnly) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    PopoverTileFeed feed;
    Log log;
    PopoverModel model;
    model.tileStyle = PopoverTileStyle::detail;
    model.layout.formFactor = PopoverFormFactor::keypad;
    model.detailTiles = PopoverTileImages{{4, solid(8, 8, Qt::red)}};
    const auto content = KeyContent::session(testing::session("a", 5, SessionActivity::thinking));
    PopoverSquare five(&feed, presses);
    five.apply(content, 5, model, log.actions(), {}, {});
    const QPoint centre = five.rect().center();
    EXPECT_EQ(five.grab().toImage().pixelColor(centre).rgb(), QColor(12, 10, 9).rgb()) << "dark detail background";
    EXPECT_FALSE(five.pressView()->pressEnabled()) << "the feed's image does not make a key pressable";
    feed.update({{5, solid(8, 8, Qt::green)}}, 100);
    EXPECT_EQ(five.grab().toImage().pixelColor(centre).rgb(), QColor(Qt::green).rgb());

    // Without a feed the square shows its published tile.
    PopoverSquare four(nullptr, presses);
    four.apply(content, 4, model, log.actions(), {}, {});
    EXPECT_EQ(four.grab().toImage().pixelColor(four.rect().center()).rgb(), QColor(Qt::red).rgb());
    EXPECT_TRUE(four.pressView()->pressEnabled());
    const TileFrame frame = tileFrame(PopoverFormFactor::keypad, 4);
    EXPECT_EQ(four.size(), QSize(int(std::lround(frame.width)), int(std::lround(frame.height))));
}

TEST(PopoverSquareTest, PressesReachTheKeyAndEndWhenTheSquareGoes) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    Log log;
    PopoverModel model;
    model.tileStyle = PopoverTileStyle::detail;
    model.detailTiles = PopoverTileImages{{2, solid(8, 8, Qt::blue)}};
    const auto content = KeyContent::session(testing::session("a", 2, SessionActivity::thinking));
    int taps = 0;
    auto square = std::make_unique<PopoverSquare>(nullptr, presses);
    square->apply(content, 2, model, log.actions(), [&] { ++taps; }, {});
    QTest::mousePress(square->pressView(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(square->pressView(), Qt::LeftButton, {}, QPoint(20, 20));
    // A keyboard hold survives X11's auto-repeat release and press pairs.
    auto key = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(square->pressView(), &event);
    };
    key(QEvent::KeyPress, false);
    key(QEvent::KeyRelease, true);
    key(QEvent::KeyPress, true);
    EXPECT_TRUE(presses.anyPressing());
    key(QEvent::KeyRelease, false);
    square->accessibilityPress();
    EXPECT_EQ(taps, 1);
    QTest::mousePress(square->pressView(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(presses.anyPressing());
    square.reset();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin 2", "end 2", "begin 2", "end 2", "begin 2", "cancel 2"}));
    // A new layout generation cancels a held press; the same generation keeps it.
    log.calls.clear();
    PopoverSquare held(nullptr, presses);
    held.apply(content, 2, model, log.actions(), {}, {});
    QTest::mousePress(held.pressView(), Qt::LeftButton, {}, QPoint(20, 20));
    held.apply(content, 2, model, log.actions(), {}, {});
    EXPECT_TRUE(held.pressView()->pressing());
    auto next = model;
    next.layout.generation += 1;
    held.apply(content, 2, next, log.actions(), {}, {});
    EXPECT_FALSE(held.pressView()->pressing());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin 2", "cancel 2"}));
    // Without a held press the square still releases its key as it goes.
    log.calls.clear();
    PopoverSquare(nullptr, presses).apply(content, 5, model, log.actions(), {}, {});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cancel 5"}));
}

TEST(PopoverSquareTest, AgentTextShowsLiterally) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    PopoverModel model;
    model.tileStyle = PopoverTileStyle::mirror;
    auto session = testing::session("a", 0, SessionActivity::waitingPermission);
    session.title = "<b>bold</b> <img src=x> &x";
    PopoverSquare square(nullptr, presses);
    std::vector<std::string> reviews;
    square.apply(KeyContent::session(session), 0, model, PopoverActions::inert(), {},
                 [&](const SessionSnapshot& s) { reviews.push_back(s.id); });
    EXPECT_TRUE(spokenName(&square).contains("<b>bold</b> <img src=x> &x"));
    // The tooltip is escaped plain text: what it shows is the markup as written.
    QTextDocument shown;
    shown.setHtml(square.toolTip());
    EXPECT_TRUE(shown.toPlainText().replace(QChar::Nbsp, ' ').contains("<b>bold</b> <img src=x> &x"))
        << square.toolTip().toStdString();
    QMenu menu;
    square.fillContextMenu(menu);
    ASSERT_EQ(menu.actions().size(), 2);
    menu.actions()[1]->trigger();
    EXPECT_EQ(reviews, (std::vector<std::string>{"a"}));
}

TEST(PopoverFeedClockedTest, ShowsTheDeliveryTimeOnceThereIsOne) {
    PopoverTileFeed feed;
    int changes = 0;
    PopoverFeedClocked clocked(feed.clock(), [&] { ++changes; }, [] { return Date{5000}; });
    EXPECT_EQ(clocked.time(), 5000);
    feed.update({}, 123.5);
    EXPECT_EQ(clocked.time(), 123.5);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace vazadar
