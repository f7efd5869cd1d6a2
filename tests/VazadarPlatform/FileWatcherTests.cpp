#include "VazadarPlatform/Files/FileWatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/ValueRecorder.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::appendFile;

// Collects batches from the watcher and waits for conditions on the events in them.
class Collector {
public:
    void add(std::vector<FileEvent> events) { batches_.record(std::move(events)); }
    bool waitFor(const std::function<bool(const std::vector<FileEvent>&)>& predicate, double seconds = testing::defaultWaitLimit) {
        return batches_.waitFor([&](const std::vector<std::vector<FileEvent>>& batches) { return predicate(flatten(batches)); },
                                seconds);
    }
    bool waitForEvent(const fs::path& path, uint32_t flags, double seconds = testing::defaultWaitLimit) {
        return waitFor([&](const std::vector<FileEvent>& events) {
            for (const auto& e : events)
                if (e.path == path && (e.flags & flags) == flags) return true;
            return false;
        }, seconds);
    }
    std::vector<FileEvent> all() const { return flatten(batches_.all()); }
    std::vector<std::vector<FileEvent>> batches() const { return batches_.all(); }
    void clear() { batches_.clear(); }

private:
    static std::vector<FileEvent> flatten(const std::vector<std::vector<FileEvent>>& batches) {
        std::vector<FileEvent> out;
        for (const auto& b : batches) out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    testing::ValueRecorder<std::vector<FileEvent>> batches_;
};

class FileWatcherTest : public ::testing::Test {
protected:
    TempFolder temp;
    SerialQueue queue{"test.filewatcher"};
    Collector collector;
    std::unique_ptr<FileWatcher> watcher;

    void make(FileWatcher::Options options = {}) {
        watcher = std::make_unique<FileWatcher>(queue, [this](std::vector<FileEvent> e) { collector.add(std::move(e)); },
                                                options);
    }
    void TearDown() override { watcher.reset(); }
};

TEST_F(FileWatcherTest, FolderReportsEntryChanges) {
    make();
    auto id = watcher->watch(temp.path());
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(watcher->isArmed(*id));

    appendFile(temp.path() / "a.json", "x");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "a.json", FileEventFlag::created));
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "a.json", FileEventFlag::modified));

    fs::rename(temp.path() / "a.json", temp.path() / "b.json");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "a.json", FileEventFlag::removed | FileEventFlag::renamed));
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "b.json", FileEventFlag::created | FileEventFlag::renamed));

    fs::remove(temp.path() / "b.json");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "b.json", FileEventFlag::removed));
    for (const auto& e : collector.all()) EXPECT_EQ(e.watch, *id);
}

TEST_F(FileWatcherTest, FileWatchIsRearmedAfterDeleteAndMove) {
    make({.latency = 0, .retryInterval = 0.05});
    fs::path file = temp.path() / "4242.json";
    appendFile(file, "{}");
    auto id = watcher->watch(file);
    ASSERT_TRUE(id.has_value());

    appendFile(file, "more");
    EXPECT_TRUE(collector.waitForEvent(file, FileEventFlag::modified));

    fs::remove(file);
    EXPECT_TRUE(collector.waitForEvent(file, FileEventFlag::selfRemoved));
    EXPECT_FALSE(watcher->isArmed(*id));

    collector.clear();
    appendFile(file, "{}");
    EXPECT_TRUE(collector.waitForEvent(file, FileEventFlag::armed));
    EXPECT_TRUE(watcher->isArmed(*id));
    appendFile(file, "again");
    EXPECT_TRUE(collector.waitForEvent(file, FileEventFlag::modified));

    // Moved away: the watch leaves the moved file and waits for the path again.
    collector.clear();
    fs::rename(file, temp.path() / "moved.json");
    EXPECT_TRUE(collector.waitForEvent(file, FileEventFlag::selfMoved));
    appendFile(temp.path() / "moved.json", "not reported");
    appendFile(file, "{}");
    EXPECT_TRUE(collector.waitForEvent(file, FileEventFlag::armed));
    for (const auto& e : collector.all()) EXPECT_NE(e.path, temp.path() / "moved.json");
}

TEST_F(FileWatcherTest, MissingFolderIsRetriedUntilItExists) {
    make({.latency = 0, .retryInterval = 0.05});
    fs::path folder = temp.path() / "sessions";
    auto id = watcher->watch(folder);
    ASSERT_TRUE(id.has_value());
    EXPECT_FALSE(watcher->isArmed(*id));

    fs::create_directory(folder);
    EXPECT_TRUE(collector.waitForEvent(folder, FileEventFlag::armed));
    appendFile(folder / "1.json", "{}");
    EXPECT_TRUE(collector.waitForEvent(folder / "1.json", FileEventFlag::created));

    // Deleting the folder reports it; recreating it re-arms the same watch.
    fs::remove_all(folder);
    EXPECT_TRUE(collector.waitForEvent(folder, FileEventFlag::selfRemoved));
    collector.clear();
    fs::create_directory(folder);
    EXPECT_TRUE(collector.waitForEvent(folder, FileEventFlag::armed));
    appendFile(folder / "2.json", "{}");
    EXPECT_TRUE(collector.waitForEvent(folder / "2.json", FileEventFlag::created));
}

TEST_F(FileWatcherTest, WithoutRearmingAMissingPathFailsAndADeletedOneIsDropped) {
    make();
    auto missing = watcher->watch(temp.path() / "nope", {.rearm = false});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), ENOENT);

    fs::path file = temp.path() / "f";
    appendFile(file, "x");
    auto id = watcher->watch(file, {.rearm = false});
    ASSERT_TRUE(id.has_value());
    fs::remove(file);
    EXPECT_TRUE(collector.waitForEvent(file, FileEventFlag::selfRemoved));
    EXPECT_EQ(watcher->watchCount(), 0u);
}

TEST_F(FileWatcherTest, RecursiveWatchFollowsNewSubfolders) {
    make();
    fs::create_directories(temp.path() / "2026" / "12");
    auto id = watcher->watch(temp.path(), {.recursive = true});
    ASSERT_TRUE(id.has_value());

    appendFile(temp.path() / "2026" / "12" / "old.jsonl", "x");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "2026" / "12" / "old.jsonl", FileEventFlag::created));

    fs::create_directory(temp.path() / "2027");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "2027", FileEventFlag::created | FileEventFlag::isDirectory));
    // Give the watcher its turn on the queue so the new folder is watched before writing.
    queue.sync([] {});
    appendFile(temp.path() / "2027" / "new.jsonl", "y");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "2027" / "new.jsonl", FileEventFlag::modified));
}

TEST_F(FileWatcherTest, LatencyGathersABurstIntoOneBatch) {
    make({.latency = 0.5, .retryInterval = 1});
    auto id = watcher->watch(temp.path());
    ASSERT_TRUE(id.has_value());
    for (int i = 0; i < 5; ++i) appendFile(temp.path() / ("f" + std::to_string(i)), "x");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "f4", FileEventFlag::created));
    auto batches = collector.batches();
    ASSERT_FALSE(batches.empty());
    EXPECT_GE(batches.front().size(), 5u);
}

TEST_F(FileWatcherTest, EventsAreDeliveredOnTheOwnersQueueAndStopAfterUnwatch) {
    std::atomic<bool> onQueue{true};
    watcher = std::make_unique<FileWatcher>(queue, [&](std::vector<FileEvent> e) {
        if (!queue.isCurrent()) onQueue = false;
        collector.add(std::move(e));
    });
    auto a = watcher->watch(temp.path() / "a", {});
    fs::create_directory(temp.path() / "b");
    auto b = watcher->watch(temp.path() / "b");
    ASSERT_TRUE(a && b);
    watcher->unwatch(*a);
    appendFile(temp.path() / "b" / "x", "1");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "b" / "x", FileEventFlag::created));
    EXPECT_TRUE(onQueue);

    watcher->unwatch(*b);
    collector.clear();
    appendFile(temp.path() / "b" / "y", "1");
    // A later watch proves the queue processed the write without reporting it.
    fs::create_directory(temp.path() / "c");
    auto c = watcher->watch(temp.path() / "c");
    appendFile(temp.path() / "c" / "z", "1");
    EXPECT_TRUE(collector.waitForEvent(temp.path() / "c" / "z", FileEventFlag::created));
    for (const auto& e : collector.all()) EXPECT_EQ(e.watch, *c);
}

TEST_F(FileWatcherTest, StopIsIdempotentAndRefusesNewWatches) {
    make();
    watcher->stop();
    watcher->stop();
    EXPECT_FALSE(watcher->watch(temp.path()).has_value());
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(FileWatcherLifetimeTest, HandlerMayDestroyTheWatcher) {
    TempFolder temp;
    SerialQueue queue("test.filewatcher.life");
    std::unique_ptr<FileWatcher> watcher;
    std::atomic<bool> destroyed{false};
    queue.sync([&] {
        watcher = std::make_unique<FileWatcher>(queue, [&](std::vector<FileEvent>) {
            watcher.reset();
            destroyed = true;
        });
    });
    ASSERT_TRUE(watcher->watch(temp.path()).has_value());
    appendFile(temp.path() / "x", "1");
    EXPECT_TRUE(testing::waitFor([&] { return destroyed.load(); }));
    queue.sync([&] { EXPECT_FALSE(watcher); });
}

}  // namespace
}  // namespace vazadar
