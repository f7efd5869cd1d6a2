#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>
#include <thread>
#include <vector>

#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

// Runs Qt's loop until `done` or ten seconds.
bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

TEST(QtMainQueueTest, PostedWorkAndTimersRunOnTheMainThread) {
    testing::qtTestApplication();
    QtMainQueue queue;
    EXPECT_TRUE(queue.isCurrent());
    std::vector<int> ran;
    bool onMain = true;
    queue.post([&] { ran.push_back(1); });
    EXPECT_TRUE(ran.empty());
    std::thread other([&] {
        EXPECT_FALSE(queue.isCurrent());
        queue.post([&] {
            onMain = onMain && queue.isCurrent();
            ran.push_back(2);
        });
        queue.postAfter(0.02, [&] {
            onMain = onMain && queue.isCurrent();
            ran.push_back(4);
        });
    });
    other.join();
    auto dropped = queue.schedule(0.01, [&] { ran.push_back(9); });
    dropped.invalidate();
    queue.postAfter(0, [&] { ran.push_back(3); });
    ASSERT_TRUE(spinUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(onMain);
    // A marker after the dropped timer's time proves it never ran.
    bool marker = false;
    queue.postAfter(0.03, [&] { marker = true; });
    ASSERT_TRUE(spinUntil([&] { return marker; }));
    EXPECT_EQ(ran.size(), 4u);
}

TEST(QtMainQueueTest, WatchReportsReadableDescriptorsUntilItGoes) {
    testing::qtTestApplication();
    QtMainQueue queue;
    WakeEvent event;
    int calls = 0;
    auto watch = queue.watchReadable(event.fd(), [&] {
        ++calls;
        event.drain();
    });
    event.signal();
    ASSERT_TRUE(spinUntil([&] { return calls == 1; }));
    watch.reset();
    event.signal();
    bool marker = false;
    queue.postAfter(0.02, [&] { marker = true; });
    ASSERT_TRUE(spinUntil([&] { return marker; }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vazadar
