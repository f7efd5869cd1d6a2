#include <gtest/gtest.h>

#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "tests/support/TempFolder.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityStore.hpp"

namespace vazadar {
namespace {

using namespace antigravity_test;
using testing::TempFolder;

std::string uuid(int n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-0000-4000-8000-000000000000", n);
    return buffer;
}

// Every case runs on a plain database and on one in WAL mode with the writer held open.
class AntigravityStoreTest : public ::testing::TestWithParam<bool> {
protected:
    AntigravityStoreTest()
        : store(folder.path(), std::make_shared<AntigravityResultCache>(), [this] { return now; }, 10) {}

    SummariesDatabase& database(bool withOptional = true) {
        if (!db) db = std::make_unique<SummariesDatabase>(folder / "conversation_summaries.db", withOptional, GetParam());
        return *db;
    }

    std::vector<AntigravityConversation> read() {
        auto list = store.readConversations();
        EXPECT_TRUE(list);
        return list.value_or(std::vector<AntigravityConversation>{});
    }

    TempFolder folder{"agy"};
    Date now = Date::fromUnix(1'800'000'000);
    AntigravityStore store;
    std::unique_ptr<SummariesDatabase> db;
};

TEST_P(AntigravityStoreTest, NoDatabaseReadsNothing) {
    EXPECT_FALSE(store.readConversations());
    EXPECT_FALSE(store.conversation(conversationA));
}

TEST_P(AntigravityStoreTest, ReadsTopLevelConversationsInOrder) {
    auto& d = database();
    d.insert(Row{.id = uuid(1), .modified = "2026-12-17T10:00:00Z"});
    d.insert(Row{.id = uuid(2), .modified = "2026-12-17T11:00:00Z"});
    d.insert(Row{.id = uuid(3), .modified = "2026-12-17T09:00:00Z", .notFullyIdle = 1});
    d.insert(Row{.id = uuid(4), .parent = "x"});
    d.insert(Row{.id = uuid(5), .nesting = 1});
    d.insert(Row{.id = uuid(6), .killed = 1});
    d.insert(Row{.id = "not-a-uuid"});
    d.insert(Row{.id = uuid(7), .appDir = "/home/me/.gemini/other"});
    d.insert(Row{.id = uuid(8), .workspaces = R"(["file://server/share"])"});
    auto list = read();
    std::vector<std::string> ids;
    for (const auto& c : list) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{uuid(3), uuid(2), uuid(1)}));
    const auto& c = list[1];
    EXPECT_EQ(c.title, "Fix the build");
    EXPECT_EQ(c.cwd, std::optional<std::string>("/home/me/proj"));
    EXPECT_EQ(c.updatedAt, Date::fromUnix(1'797'505'200));
    EXPECT_EQ(c.lastUserInputAt, Date::fromUnix(1'797'505'200 - 3600 - 60));
    EXPECT_EQ(c.stepCount, std::optional<int64_t>(20));
    EXPECT_EQ(c.lastUserInputStepIndex, std::optional<int64_t>(10));
    EXPECT_TRUE(c.metadataValid);
    EXPECT_FALSE(c.waitingForUser);
}

TEST_P(AntigravityStoreTest, RowValues) {
    auto& d = database();
    d.insert(Row{.id = uuid(1), .title = std::string(100, 't')});
    d.insert(Row{.id = uuid(2), .title = std::nullopt});
    d.insert(Row{.id = uuid(3), .title = "", .workspaces = std::nullopt});
    d.insert(Row{.id = uuid(4), .modified = "garbage", .stepCount = 1'000'001, .lastUserInputStepIndex = -1});
    d.insert(Row{.id = uuid(5), .modified = "garbage", .stepCount = -1, .lastUserInputStepIndex = -2});
    d.insert(Row{.id = uuid(6), .modified = "garbage", .summary = std::nullopt});
    d.exec("UPDATE conversation_summaries SET step_count = '5 steps' WHERE conversation_id = '" + uuid(3) + "'");
    std::map<std::string, AntigravityConversation> byID;
    for (auto& c : read()) byID[c.id] = c;
    ASSERT_EQ(byID.size(), 6u);
    EXPECT_EQ(byID[uuid(1)].title, std::string(80, 't'));
    EXPECT_EQ(byID[uuid(2)].title, "proj");
    EXPECT_EQ(byID[uuid(3)].title, "Untitled conversation");
    EXPECT_FALSE(byID[uuid(3)].cwd);
    EXPECT_FALSE(byID[uuid(3)].stepCount) << "stored as text";
    EXPECT_EQ(byID[uuid(4)].updatedAt, Date::distantPast());
    EXPECT_FALSE(byID[uuid(4)].stepCount);
    EXPECT_EQ(byID[uuid(4)].lastUserInputStepIndex, std::optional<int64_t>(-1));
    EXPECT_FALSE(byID[uuid(5)].stepCount);
    EXPECT_FALSE(byID[uuid(5)].lastUserInputStepIndex);
    EXPECT_FALSE(byID[uuid(6)].metadataValid);
    EXPECT_FALSE(byID[uuid(6)].question);
}

TEST_P(AntigravityStoreTest, TableWithoutOptionalColumns) {
    auto& d = database(false);
    d.insert(Row{.id = uuid(1)});
    auto list = read();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].stepCount);
    EXPECT_FALSE(list[0].lastUserInputStepIndex);
    EXPECT_FALSE(list[0].waitingForUser);
    EXPECT_TRUE(list[0].metadataValid);
}

TEST_P(AntigravityStoreTest, ReadsThePendingQuestion) {
    auto& d = database();
    d.insert(Row{.id = conversationA, .status = "CASCADE_RUN_STATUS_RUNNING", .summary = questionSummary()});
    auto list = read();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].waitingForUser);
    ASSERT_TRUE(list[0].question);
    EXPECT_EQ(list[0].question->questions[0].options[1].label, "Right");
    auto single = store.conversation(conversationA);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->question, list[0].question);
    EXPECT_EQ(single->stepCount, list[0].stepCount);
    EXPECT_FALSE(store.conversation("not-a-uuid"));
    EXPECT_FALSE(store.conversation(conversationB));
}

TEST_P(AntigravityStoreTest, SeesChangedRowsAndKeepsOthers) {
    auto& d = database();
    d.insert(Row{.id = uuid(1), .status = "CASCADE_RUN_STATUS_RUNNING", .notFullyIdle = 1});
    d.insert(Row{.id = uuid(2)});
    auto first = read();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(read(), first) << "unchanged file";
    d.exec("UPDATE conversation_summaries SET title = 'Renamed' WHERE conversation_id = '" + uuid(1) + "'");
    auto second = read();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].title, "Renamed");
    EXPECT_EQ(second[1], first[1]);
}

TEST_P(AntigravityStoreTest, IdleRowsAreScannedAgainAfterTheInterval) {
    auto& d = database();
    d.insert(Row{.id = uuid(1)});
    ASSERT_FALSE(read()[0].waitingForUser);
    // The blob changes but not its length, so the row key stays the same.
    std::string waiting = Proto().bytes(8, "x").data();
    std::string idleSame = std::string("\x0a\x01x", 3);
    ASSERT_EQ(waiting.size(), idleSame.size());
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(d.handle(), "UPDATE conversation_summaries SET raw_summary = ?1", -1, &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(statement, 1, waiting.data(), static_cast<int>(waiting.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    now = now.addingTimeInterval(5);
    EXPECT_FALSE(read()[0].waitingForUser) << "idle row reused within the interval";
    now = now.addingTimeInterval(5);
    EXPECT_TRUE(read()[0].waitingForUser) << "scanned again once 10 s have passed";
}

TEST_P(AntigravityStoreTest, AtMost128Rows) {
    auto& d = database();
    d.exec("BEGIN");
    for (int i = 0; i < 130; ++i) d.insert(Row{.id = uuid(i)});
    d.exec("COMMIT");
    EXPECT_EQ(read().size(), 128u);
}

INSTANTIATE_TEST_SUITE_P(Journal, AntigravityStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("WAL") : std::string("Plain"); });

}  // namespace
}  // namespace vazadar
