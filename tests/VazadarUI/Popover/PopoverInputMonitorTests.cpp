#include "Vazadar/VazadarUI/Popover/PopoverInputMonitor.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverScrollView.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

using Event = PopoverSwipeTracker::Event;

struct Swipes {
    PopoverSwipeTracker tracker;
    std::vector<int> pages;
    std::vector<bool> gestures;
    bool held = false;
    Swipes() {
        tracker.page = [this](int n) { pages.push_back(n); };
        tracker.scrollGesture = [this](bool on) { gestures.push_back(on); };
        tracker.keyHeld = [this] { return held; };
    }
};

Event phased(double dx, bool began = false, bool ending = false, double dy = 0) {
    return Event{true, began, ending, dx, dy, 0};
}
Event wheel(double dx, double at) { return Event{false, false, false, dx, 0, at}; }

TEST(PopoverSwipeTrackerTest, OneSwipePagesOnce) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"left swipe pages forward", {phased(-10, true), phased(-15), phased(-10), phased(-40), phased(0, false, true)}, {1}},
        {"right swipe pages back", {phased(20, true), phased(15)}, {-1}},
        {"within 30 points", {phased(-10, true), phased(-20), phased(0, false, true)}, {}},
        {"a new swipe pages again", {phased(-40, true), phased(-40), phased(-40, true)}, {1, 1}},
        {"vertical movement", {phased(5, true, false, 50), phased(5, false, false, 50)}, {}},
        {"wheel burst", {wheel(16, 1.0), wheel(16, 1.2), wheel(16, 1.4)}, {-1}},
        {"wheel pause starts over", {wheel(16, 1.0), wheel(16, 1.3), wheel(16, 1.5)}, {-1}},
        {"wheel bursts apart", {wheel(32, 1.0), wheel(32, 1.1), wheel(32, 2.0)}, {-1, -1}},
    };
    for (const auto& c : cases) {
        Swipes s;
        for (const auto& e : c.events) s.tracker.handle(e);
        EXPECT_EQ(s.pages, c.pages) << c.name;
    }
}

TEST(PopoverSwipeTrackerTest, SwallowsHorizontalOnlyAndWaitsForHeldKeys) {
    Swipes s;
    EXPECT_FALSE(s.tracker.handle(phased(1, true, false, 10))) << "vertical scrolls pass through";
    EXPECT_TRUE(s.tracker.handle(phased(-5)));
    EXPECT_EQ(s.gestures, std::vector<bool>{true});
    EXPECT_TRUE(s.tracker.handle(phased(-5, false, true)));
    EXPECT_EQ(s.gestures, (std::vector<bool>{true, false}));

    s.held = true;
    EXPECT_FALSE(s.tracker.handle(phased(-50, true)));
    EXPECT_TRUE(s.pages.empty()) << "no paging while a key is held";
}

TEST(PopoverInputMonitorTest, EscapeCancelsHeldKeysAndPageKeysPage) {
    testing::qtTestApplication();
    PopoverPressRegistry presses;
    QWidget window;
    window.resize(100, 100);
    auto* key = new PopoverPressView(presses, &window);
    key->setGeometry(0, 0, 50, 50);
    std::vector<std::string> calls;
    key->apply(true, [&] { calls.push_back("begin"); return true; }, [&] { calls.push_back("end"); },
               [&] { calls.push_back("cancel"); });
    PopoverInputMonitor monitor(presses);
    std::vector<int> pages;
    monitor.apply([&](int n) { pages.push_back(n); }, [](bool) {}, [&] { calls.push_back("escape"); });
    monitor.monitor(&window);

    QWidget other;  // another window's keys are left alone
    QTest::keyClick(&other, Qt::Key_PageDown);
    EXPECT_TRUE(pages.empty());

    QTest::keyClick(key, Qt::Key_PageDown);
    QTest::keyClick(key, Qt::Key_PageUp);
    EXPECT_EQ(pages, (std::vector<int>{1, -1}));

    QTest::mousePress(key, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(key, Qt::Key_PageDown);
    EXPECT_EQ(pages.size(), 2u) << "no paging while a key is held";
    QTest::keyClick(key, Qt::Key_Escape);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "cancel", "escape"}));
    EXPECT_FALSE(presses.anyPressing());

    QWheelEvent swipe(QPointF(10, 10), QPointF(10, 10), QPoint(-40, 0), QPoint(), Qt::NoButton, Qt::NoModifier,
                      Qt::ScrollBegin, false);
    QApplication::sendEvent(key, &swipe);
    EXPECT_EQ(pages, (std::vector<int>{1, -1, 1}));
}

TEST(PopoverInputMonitorTest, WheelPointsPreferPixels) {
    testing::qtTestApplication();
    const QWheelEvent precise(QPointF(), QPointF(), QPoint(0, 7), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
    const QWheelEvent notch(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
    EXPECT_EQ(PopoverInputMonitor::wheelPoints(precise), QPointF(0, 7));
    EXPECT_EQ(PopoverInputMonitor::wheelPoints(notch), QPointF(0, 16));

    PopoverScrollView view;
    std::vector<double> scrolled;
    view.apply([&](double d) { scrolled.push_back(d); });
    QWheelEvent precise2(QPointF(), QPointF(), QPoint(0, 7), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QWheelEvent notch2(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QWheelEvent sideways(QPointF(), QPointF(), QPoint(9, 0), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &precise2);
    QApplication::sendEvent(&view, &notch2);
    QApplication::sendEvent(&view, &sideways);
    EXPECT_EQ(scrolled, (std::vector<double>{7, 16})) << "no vertical movement reports nothing";
}

}  // namespace
}  // namespace vazadar
