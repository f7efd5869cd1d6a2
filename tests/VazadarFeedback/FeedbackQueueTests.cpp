#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "VazadarFeedback/Queue/FeedbackQueue.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

FeedbackPayload payload(int n, bool withExtras = true) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    auto diagnostics = FeedbackDiagnostics::make("1.4.2", "7", "6.8", false, {"codex"}, {});
    return *FeedbackPayload::make(id, FeedbackKind::bug, "message " + std::to_string(n) + " a/b", withExtras ? "me@example.org" : "",
                                  "1.4.2", "q1w2e3r4t5y6u7i8o9p0aS", withExtras ? std::optional(diagnostics) : std::nullopt);
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class FeedbackQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<FeedbackQueue> open() {
        auto queue = FeedbackQueue::open(folder, [this] { return clock; }, [this](const FeedbackPayload& p, std::function<void(bool)> done) {
            uploads.push_back(p.id);
            if (holdReplies) held.push_back(std::move(done));
            else done(accept);
        });
        EXPECT_TRUE(queue.has_value()) << (queue ? "" : queue.error());
        return queue.value_or(nullptr);
    }
    void flush(FeedbackQueue& queue) {
        bool ended = false;
        queue.flush([&] { ended = true; });
        EXPECT_TRUE(ended);
    }

    TempFolder temp{"feedback-queue"};
    fs::path folder = temp.path() / "Vazadar" / "Feedback";
    fs::path file = folder / "feedback.json";
    Date clock = Date{800000000};
    bool accept = true;
    bool holdReplies = false;
    std::vector<std::string> uploads;
    std::vector<std::function<void(bool)>> held;
};

TEST_F(FeedbackQueueTest, EnqueueSavesAPrivateFileOnceAndRefusesAFullQueue) {
    auto queue = open();
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(queue->enqueue(payload(1)).has_value());
    EXPECT_EQ(modeOf(file), 0600u);
    const std::string once = testing::readFile(file);
    ASSERT_TRUE(queue->enqueue(payload(1)).has_value());
    EXPECT_EQ(queue->pendingCount(), 1u);
    EXPECT_EQ(testing::readFile(file), once);
    auto reread = FeedbackQueue::decode(once);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(*reread, (std::vector<FeedbackQueue::Pending>{{payload(1), clock}}));

    for (int n = 2; n <= 20; ++n) ASSERT_TRUE(queue->enqueue(payload(n)).has_value());
    auto full = queue->enqueue(payload(21));
    ASSERT_FALSE(full.has_value());
    ASSERT_TRUE(std::holds_alternative<FeedbackError>(full.error()));
    EXPECT_EQ(std::get<FeedbackError>(full.error()), FeedbackError::queueFull);
    EXPECT_TRUE(queue->enqueue(payload(7)).has_value()) << "an id already queued is no error";
    EXPECT_FALSE(queue->contains(payload(21).id));
}

TEST_F(FeedbackQueueTest, FlushUploadsDueItemsRetriesHourlyAndRemovesAcceptedOnes) {
    auto queue = open();
    ASSERT_TRUE(queue->enqueue(payload(1)).has_value());
    accept = false;
    flush(*queue);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_EQ(queue->pending()[0].nextAttempt, clock.addingTimeInterval(3600));
    EXPECT_EQ(FeedbackQueue::decode(testing::readFile(file))->at(0).nextAttempt, clock.addingTimeInterval(3600)) << "saved before the upload";
    clock = clock.addingTimeInterval(3599);
    flush(*queue);
    EXPECT_EQ(uploads.size(), 1u) << "not due within the hour";
    clock = clock.addingTimeInterval(1);
    accept = true;
    flush(*queue);
    EXPECT_EQ(uploads.size(), 2u);
    EXPECT_EQ(queue->pendingCount(), 0u);
    EXPECT_EQ(FeedbackQueue::decode(testing::readFile(file))->size(), 0u);
    EXPECT_EQ(queue->lastError(), std::nullopt);
}

TEST_F(FeedbackQueueTest, ASecondFlushDuringAnUploadReturnsAndAnEnqueueWaitsForTheNextPass) {
    auto queue = open();
    holdReplies = true;
    ASSERT_TRUE(queue->enqueue(payload(1)).has_value());
    bool firstEnded = false;
    queue->flush([&] { firstEnded = true; });
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(queue->sending());
    flush(*queue);
    EXPECT_EQ(uploads.size(), 1u);
    ASSERT_TRUE(queue->enqueue(payload(2)).has_value());
    held[0](true);
    EXPECT_TRUE(firstEnded);
    EXPECT_FALSE(queue->sending());
    EXPECT_EQ(queue->pendingPayloads(), (std::vector<FeedbackPayload>{payload(2)}));
    EXPECT_EQ(uploads.size(), 1u) << "the new item was not part of the running pass";
}

TEST_F(FeedbackQueueTest, LoadsAnEarlierRunsFileAndRefusesOnesItCannotTrust) {
    fs::create_directories(folder);
    const std::vector<FeedbackQueue::Pending> earlier = {{payload(1, false), clock.addingTimeInterval(-10)},
                                                         {payload(2), clock.addingTimeInterval(10)}};
    // Escaped slashes, as another writer may leave them.
    std::string text = FeedbackQueue::encode(earlier);
    for (size_t at = text.find("a/b"); at != std::string::npos; at = text.find("a/b", at + 4)) text.replace(at, 3, "a\\/b");
    writeText(file, text);
    auto queue = open();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->pending(), earlier);
    flush(*queue);
    EXPECT_EQ(uploads, (std::vector<std::string>{payload(1).id})) << "only the past due time";

    struct Case {
        const char* name;
        std::string contents;
    } bad[] = {
        {"not an array", R"({"payload":{}})"},
        {"no nextAttempt", R"([{"payload":)" + toJSON(payload(3).jsonValue()).dump() + "}]"},
        {"not JSON", "[{"},
        {"over 1 MiB", "[" + std::string(FeedbackQueue::maxFileBytes, ' ') + "]"},
    };
    for (const auto& c : bad) {
        writeText(file, c.contents);
        auto refused = FeedbackQueue::open(folder, [this] { return clock; }, nullptr);
        EXPECT_FALSE(refused.has_value()) << c.name;
        EXPECT_EQ(testing::readFile(file), c.contents) << c.name << ": left as it is";
    }
    fs::remove(file);
    fs::create_symlink(temp.path() / "elsewhere.json", file);
    writeText(temp.path() / "elsewhere.json", "[]");
    EXPECT_FALSE(FeedbackQueue::open(folder, [this] { return clock; }, nullptr).has_value()) << "a link";
}

TEST_F(FeedbackQueueTest, FailedSavesRollBack) {
    auto queue = open();
    ASSERT_TRUE(queue->enqueue(payload(1)).has_value());
    // The file's place taken by a folder: every save fails.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_TRUE(std::holds_alternative<FileError>(queue->enqueue(payload(2)).error()));
    EXPECT_EQ(queue->pendingPayloads(), (std::vector<FeedbackPayload>{payload(1)}));
    flush(*queue);
    EXPECT_TRUE(uploads.empty()) << "nothing is sent whose due time could not be saved";
    EXPECT_EQ(queue->lastError(), "Could not save feedback. Please use email.");
}

}  // namespace
}  // namespace vazadar
