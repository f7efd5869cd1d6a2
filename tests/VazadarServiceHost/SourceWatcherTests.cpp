// The source watcher on real inotify in a temp folder, and its coalescer on a scheduler the
// test runs by hand.
#include "VazadarServiceHost/Watch/SourceWatcher.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

class ManualScheduling final : public Scheduling {
public:
    void after(double milliseconds, std::function<void()> work) override {
        delays.push_back(milliseconds);
        pending.push_back(std::move(work));
    }
    void runAll() {
        auto due = std::exchange(pending, {});
        for (auto& work : due) work();
    }
    std::vector<double> delays;
    std::vector<std::function<void()>> pending;
};

TEST(WatchCoalescer, OneSortedBatchPerLatencyEachPathOnce) {
    auto scheduling = std::make_shared<ManualScheduling>();
    auto coalescer = std::make_shared<WatchCoalescer>(2000, scheduling);
    std::vector<std::vector<std::string>> batches;
    coalescer->setDeliver([&](std::vector<std::string> batch) { batches.push_back(std::move(batch)); });
    for (int i = 0; i < 10; ++i) coalescer->add({"/r/b"});
    coalescer->add({"/r/a"});
    EXPECT_EQ(scheduling->delays, std::vector<double>{2000});
    scheduling->runAll();
    EXPECT_EQ(batches, (std::vector<std::vector<std::string>>{{"/r/a", "/r/b"}}));
    // A change after the flush starts a new latency; an empty flush delivers nothing.
    coalescer->add({"/r/c"});
    EXPECT_EQ(scheduling->delays.size(), 2u);
    coalescer->flush();
    coalescer->flush();
    EXPECT_EQ(batches.size(), 2u);
    scheduling->runAll();
    EXPECT_EQ(batches.size(), 2u);
    // A coalescer that is gone when its flush comes delivers nothing.
    coalescer->add({"/r/d"});
    coalescer.reset();
    scheduling->runAll();
    EXPECT_EQ(batches.size(), 2u);
}

TEST(SourceWatcher, StartsOnResolvableRootsAndDeliversChangesBelowThem) {
    testing::TempFolder temp{"vzw"};
    std::mutex mutex;
    std::vector<std::vector<std::string>> batches;
    auto deliver = [&](std::vector<std::string> batch) {
        std::lock_guard lock(mutex);
        batches.push_back(std::move(batch));
    };
    auto none = SourceWatcher::create({(temp / "missing").string()}, 10, nullptr, deliver);
    EXPECT_FALSE(none->start());

    fs::create_directories(temp / "root" / "sub");
    auto watcher = SourceWatcher::create({(temp / "missing").string(), (temp / "root").string()}, 10, nullptr, deliver);
    ASSERT_TRUE(watcher->start());
    EXPECT_TRUE(watcher->start());
    testing::writeFile(temp / "root" / "sub" / "b.txt", "b");
    testing::writeFile(temp / "root" / "a.txt", "a");
    auto seen = [&](const fs::path& path) {
        std::lock_guard lock(mutex);
        for (const auto& batch : batches)
            if (std::find(batch.begin(), batch.end(), path.string()) != batch.end()) return true;
        return false;
    };
    ASSERT_TRUE(testing::waitFor([&] { return seen(temp / "root" / "a.txt") && seen(temp / "root" / "sub" / "b.txt"); }));
    std::lock_guard lock(mutex);
    for (const auto& batch : batches) EXPECT_TRUE(std::is_sorted(batch.begin(), batch.end()));
}

}  // namespace
}  // namespace vazadar
