#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <array>
#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

// A press view whose closures log into `calls`.
struct Key {
    std::vector<std::string> calls;
    bool accept = true;
    PopoverPressView* view;

    Key(QWidget* parent, PopoverPressRegistry& presses) : view(new PopoverPressView(presses, parent)) { apply(true); }
    void apply(bool enabled) {
        view->apply(
            enabled, [this] { calls.push_back("begin"); return accept; }, [this] { calls.push_back("end"); },
            [this] { calls.push_back("cancel"); });
    }
};

using Calls = std::vector<std::string>;

void sendKey(QWidget* w, QEvent::Type type, int key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &event);
}

TEST(PopoverPressViewTest, MousePressesBeginEndAndCancel) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    QWidget host;
    host.resize(200, 200);
    Key key(&host, presses);
    key.view->setGeometry(10, 10, 50, 50);

    QTest::mousePress(key.view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(presses.anyPressing());
    QTest::mouseRelease(key.view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(key.calls, (Calls{"begin", "end"}));
    EXPECT_FALSE(presses.anyPressing());

    key.calls.clear();
    QTest::mousePress(key.view, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(key.view, QPoint(80, 20));
    QMouseEvent drag(QEvent::MouseMove, QPointF(80, 20), QPointF(80, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(key.view, &drag);
    EXPECT_EQ(key.calls, (Calls{"begin", "cancel"})) << "leaving the key cancels at once";
    QTest::mouseRelease(key.view, Qt::LeftButton, {}, QPoint(80, 20));
    EXPECT_EQ(key.calls, (Calls{"begin", "cancel"}));

    key.calls.clear();
    QTest::mousePress(key.view, Qt::LeftButton, {}, QPoint(20, 20));
    key.apply(false);
    EXPECT_EQ(key.calls, (Calls{"begin", "cancel"})) << "disabling a held key cancels it";
    QTest::mouseRelease(key.view, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(key.view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(key.calls, (Calls{"begin", "cancel"})) << "a disabled key does nothing";

    key.apply(true);
    key.calls.clear();
    key.accept = false;
    QTest::mouseClick(key.view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(key.calls, (Calls{"begin"})) << "a refused press has no matching end";
}

TEST(PopoverPressViewTest, ContextClicksReachTheViewBelow) {
    testing::qtTestApplication();
    PopoverPressRegistry registry;
    struct Host : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } host;
    Key key(&host, registry);
    key.view->setGeometry(0, 0, 50, 50);
    QTest::mouseClick(key.view, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseClick(key.view, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    EXPECT_EQ(host.presses, 2);
    EXPECT_TRUE(key.calls.empty());
}

TEST(PopoverPressViewTest, KeyboardHoldSurvivesAutoRepeat) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    QWidget host;
    Key key(&host, presses);
    for (const int pressKey : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        key.calls.clear();
        sendKey(key.view, QEvent::KeyPress, pressKey, false);
        for (int i = 0; i < 3; ++i) {  // X11 repeats as release and press pairs
            sendKey(key.view, QEvent::KeyRelease, pressKey, true);
            sendKey(key.view, QEvent::KeyPress, pressKey, true);
        }
        EXPECT_EQ(key.calls, (Calls{"begin"}));
        sendKey(key.view, QEvent::KeyRelease, pressKey, false);
        EXPECT_EQ(key.calls, (Calls{"begin", "end"}));
    }
}

TEST(PopoverPressViewTest, ArrowsMoveFocusToTheNearestKeyAndCancel) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    QWidget host;
    host.resize(200, 200);
    std::vector<std::unique_ptr<Key>> keys;
    for (int i = 0; i < 9; ++i) {
        keys.push_back(std::make_unique<Key>(&host, presses));
        keys.back()->view->setGeometry(10 + (i % 3) * 60, 10 + (i / 3) * 60, 50, 50);
    }
    host.show();
    QApplication::setActiveWindow(&host);
    struct Case {
        int from;
        int key;
        int to;
    };
    const Case cases[] = {
        {0, Qt::Key_Right, 1}, {0, Qt::Key_Down, 3}, {0, Qt::Key_Left, 0}, {4, Qt::Key_Up, 1}, {8, Qt::Key_Left, 7},
    };
    for (const auto& c : cases) {
        keys[c.from]->view->setFocus();
        ASSERT_TRUE(keys[c.from]->view->hasFocus());
        sendKey(keys[c.from]->view, QEvent::KeyPress, Qt::Key_Return, false);
        sendKey(keys[c.from]->view, QEvent::KeyPress, c.key, false);
        EXPECT_TRUE(keys[c.to]->view->hasFocus()) << c.from << " → " << c.to;
        EXPECT_EQ(keys[c.from]->calls, (Calls{"begin", "cancel"}));
        keys[c.from]->calls.clear();
    }
    keys[4]->apply(false);
    keys[1]->view->setFocus();
    sendKey(keys[1]->view, QEvent::KeyPress, Qt::Key_Down, false);
    EXPECT_TRUE(keys[7]->view->hasFocus()) << "disabled keys are skipped";
}

}  // namespace
}  // namespace vazadar
