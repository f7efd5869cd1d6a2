#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VazadarRender/Keys/ConcurrentPerform.hpp"

namespace vazadar {
namespace {

// Every index runs exactly once, whatever the helper count and the item count, and back-to-back
// passes that wake only some helpers lose nothing.
TEST(ConcurrentPerformTest, EveryItemRunsOnceInEveryPass) {
    for (unsigned helpers : {0u, 1u, 3u, 8u}) {
        ConcurrentPerform pool(helpers);
        for (int64_t count : {0, 1, 2, 3, 9, 100}) {
            for (int pass = 0; pass < 20; ++pass) {
                std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
                pool.perform(count, [&](int64_t i) { runs[static_cast<size_t>(i)].fetch_add(1); });
                for (int64_t i = 0; i < count; ++i)
                    ASSERT_EQ(runs[static_cast<size_t>(i)].load(), 1)
                        << helpers << " helpers, " << count << " items, pass " << pass << ", item " << i;
            }
        }
    }
}

TEST(ConcurrentPerformTest, OneItemRunsOnTheCallingThread) {
    ConcurrentPerform pool(4);
    std::thread::id ran;
    pool.perform(1, [&](int64_t) { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id());
}

}  // namespace
}  // namespace vazadar
