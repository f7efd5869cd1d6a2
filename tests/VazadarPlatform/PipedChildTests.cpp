#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "VazadarPlatform/Process/PipedChild.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

struct Seen {
    std::mutex lock;
    std::string output;
    bool ended = false;
    std::atomic<bool> exited{false};
};

std::unique_ptr<PipedChild> start(SerialQueue& queue, const std::string& script, std::shared_ptr<Seen> seen) {
    return queue.sync([&] {
        auto child = PipedChild::start(queue.context(), "/bin/sh", {"-c", script}, std::nullopt,
                                       {[seen](std::string_view bytes) {
                                            std::lock_guard guard(seen->lock);
                                            if (bytes.empty()) seen->ended = true;
                                            seen->output.append(bytes);
                                        },
                                        [seen] { seen->exited = true; }});
        EXPECT_TRUE(child.has_value());
        return child ? std::move(*child) : nullptr;
    });
}

TEST(PipedChild, TalksOverItsPipesAndReportsItsExitOnTheQueue) {
    SerialQueue queue("test.piped");
    auto seen = std::make_shared<Seen>();
    auto child = start(queue, "read line; echo \"got:$line\"; echo oops >&2", seen);
    EXPECT_TRUE(queue.sync([&] { return child->write("ping\n"); }));
    ASSERT_TRUE(testing::waitFor([&] {
        std::lock_guard guard(seen->lock);
        return seen->ended && seen->exited;
    }));
    EXPECT_EQ(seen->output, "got:ping\n");
    // The reader left: a short write, and no signal ends this process.
    EXPECT_FALSE(queue.sync([&] { return child->write("late\n"); }));
    queue.sync([&] { child.reset(); });
}

TEST(PipedChild, DestroyingItEndsTheChildWithoutFurtherCallbacks) {
    SerialQueue queue("test.piped");
    auto seen = std::make_shared<Seen>();
    auto child = start(queue, "exec sleep 30", seen);
    const int32_t pid = child->pid();
    queue.sync([&] { child.reset(); });
    EXPECT_TRUE(testing::waitFor([&] { return ::kill(pid, 0) != 0; }));
    queue.sync([] {});
    EXPECT_FALSE(seen->exited.load());
}

TEST(PipedChild, AMissingProgramFailsToStart) {
    SerialQueue queue("test.piped");
    auto failed = queue.sync([&] {
        return !PipedChild::start(queue.context(), "/nonexistent/codex", {}, std::nullopt, {}).has_value();
    });
    EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace vazadar
