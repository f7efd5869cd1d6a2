#include "VazadarPlatform/Tasks/QueueCheck.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

void mustRunOn(const std::shared_ptr<SerialQueue>& queue) { VAZADAR_DCHECK_ON(queue); }

TEST(QueueCheckDeathTest, NamesTheQueueAndTheCallerWhenOffQueue) {
    auto queue = std::make_shared<SerialQueue>("test.checked");
    queue->sync([&] { mustRunOn(queue); });  // on the queue: passes
#if VAZADAR_DCHECKS
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child re-runs with its own queue threads
    EXPECT_DEATH(mustRunOn(queue), "mustRunOn must run on the queue \"test.checked\", not a thread outside any queue");
    EXPECT_DEATH(
        {
            SerialQueue other("test.other");
            other.sync([&] { mustRunOn(queue); });
        },
        "not \"test.other\"");
#endif
}

}  // namespace
}  // namespace vazadar
