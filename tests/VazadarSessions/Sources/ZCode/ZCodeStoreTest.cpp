#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "VazadarSessions/Sources/ZCode/ZCodeStore.hpp"
#include "tests/VazadarSessions/Sources/ZCode/ZCodeDatabases.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::createCommandLineTables;
using testing::createTasksTable;
using testing::q;
using testing::TempFolder;
using testing::ZCodeDatabase;

Date ms(double value) { return Date::fromUnix(value / 1000.0); }

class ZCodeStoreTest : public ::testing::Test {
protected:
    TempFolder root{"zcs"};
    ZCodeStore store{root.path()};

    std::filesystem::path indexPath() const { return store.tasksIndexPath(); }
    std::filesystem::path cliPath() const { return store.commandLineDatabasePath(); }
};

TEST_F(ZCodeStoreTest, MissingIndexGivesNothing) {
    EXPECT_FALSE(store.readTasks());
    EXPECT_FALSE(store.readSessionFacts({"a"}));
    EXPECT_EQ(store.changeSignature(), "-|-|-|-");
}

TEST_F(ZCodeStoreTest, ReadsEveryTaskFieldNewestFirstAndSkipsDeletedArchivedAndNamelessRows) {
    {
        ZCodeDatabase db(indexPath());
        createTasksTable(db);
        db.exec("INSERT INTO tasks VALUES ('old', 'k1', '/w/old', 'Old', 'idle', 'p/m$v', 1500, 2000, NULL, NULL, NULL, NULL)");
        db.exec("INSERT INTO tasks VALUES ('new', NULL, '', 'New', 'running', NULL, 0, 9000, 8000, 'auto1', 0, 0)");
        db.exec("INSERT INTO tasks VALUES ('gone', NULL, NULL, NULL, NULL, NULL, NULL, 9500, NULL, NULL, 1, 0)");
        db.exec("INSERT INTO tasks VALUES ('hidden', NULL, NULL, NULL, NULL, NULL, NULL, 9600, NULL, NULL, NULL, 1)");
        db.exec("INSERT INTO tasks VALUES ('', NULL, NULL, NULL, NULL, NULL, NULL, 9700, NULL, NULL, 0, 0)");
        db.exec("INSERT INTO tasks VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, 9800, NULL, NULL, 0, 0)");
    }
    auto rows = store.readTasks();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], (ZCodeTaskRow{.id = "new", .title = "New", .taskStatus = "running", .updatedAt = ms(9000),
                                        .unreadAt = ms(8000), .automationID = "auto1"}));
    EXPECT_EQ((*rows)[1], (ZCodeTaskRow{.id = "old", .workspaceKey = "k1", .workspacePath = "/w/old", .title = "Old",
                                        .taskStatus = "idle", .model = "p/m$v", .createdAt = ms(1500),
                                        .updatedAt = ms(2000)}));
}

TEST_F(ZCodeStoreTest, MissingColumnsReadAsNull) {
    struct Case {
        std::vector<std::string> without;
        std::string statementPart;
    };
    const Case cases[] = {
        {{"cron_automation_id"}, "       NULL\nFROM tasks"},
        {{"updated_at"}, "ORDER BY NULL DESC"},
        {{"deleted", "archived"}, "WHERE COALESCE(NULL, 0) = 0 AND COALESCE(NULL, 0) = 0"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root.path() / "v2");
        {
            ZCodeDatabase db(indexPath());
            createTasksTable(db, c.without);
            db.exec("INSERT INTO tasks (task_id, title) VALUES ('t1', 'T')");
        }
        auto rows = store.readTasks();
        ASSERT_TRUE(rows) << c.statementPart;
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ((*rows)[0].title, "T");
        EXPECT_FALSE((*rows)[0].automationID);
        std::set<std::string> columns{"task_id"};
        for (const auto& column : testing::zcodeTaskColumns())
            if (std::find(c.without.begin(), c.without.end(), column) == c.without.end()) columns.insert(column);
        EXPECT_NE(ZCodeStore::taskRowsStatement(columns).find(c.statementPart), std::string::npos)
            << ZCodeStore::taskRowsStatement(columns);
    }
}

TEST_F(ZCodeStoreTest, FullStatementTexts) {
    std::set<std::string> columns{"task_id"};
    for (const auto& column : testing::zcodeTaskColumns()) columns.insert(column);
    EXPECT_EQ(ZCodeStore::taskRowsStatement(columns),
              "SELECT task_id, workspace_key, workspace_path, title, task_status,\n"
              "       model, created_at, updated_at, unread_at,\n"
              "       cron_automation_id\n"
              "FROM tasks\n"
              "WHERE COALESCE(deleted, 0) = 0 AND COALESCE(archived, 0) = 0\n"
              "ORDER BY updated_at DESC\n"
              "LIMIT 400");
    EXPECT_EQ(ZCodeStore::sessionStatement({"id", "task_type", "directory", "title", "time_updated", "time_compacting",
                                            "time_archived"}),
              "SELECT task_type, directory, title, time_updated,\n"
              "       time_compacting, time_archived\n"
              "FROM session WHERE id = ?1");
}

TEST_F(ZCodeStoreTest, TableWithoutTaskIDOrNotADatabaseGivesNothing) {
    {
        ZCodeDatabase db(indexPath());
        db.exec("CREATE TABLE tasks (id TEXT)");
    }
    EXPECT_FALSE(store.readTasks());
    testing::writeFile(indexPath(), "not a database at all, just text");
    EXPECT_FALSE(store.readTasks());
}

TEST_F(ZCodeStoreTest, ReadsWhileAWriterKeepsTheWriteAheadLogOpen) {
    ZCodeDatabase db(indexPath(), true);
    createTasksTable(db);
    db.exec("INSERT INTO tasks (task_id, updated_at) VALUES ('a', 1000)");
    ASSERT_TRUE(std::filesystem::exists(indexPath().string() + "-wal"));
    auto rows = store.readTasks();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    db.exec("INSERT INTO tasks (task_id, updated_at) VALUES ('b', 2000)");
    rows = store.readTasks();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].id, "b");
}

TEST_F(ZCodeStoreTest, ChangeSignatureNamesSizeAndExactModificationTime) {
    testing::writeFile(indexPath(), std::string(20, 'x'));
    ASSERT_TRUE(testing::setModificationTime(indexPath(), int64_t{7}, 5));
    EXPECT_EQ(store.changeSignature(), "-|-|20:7.5|-");
    testing::writeFile(cliPath(), "abc");
    testing::writeFile(cliPath().string() + "-wal", "");
    ASSERT_TRUE(testing::setModificationTime(cliPath(), int64_t{1700000000}, 123456789));
    ASSERT_TRUE(testing::setModificationTime(cliPath().string() + "-wal", int64_t{9}, 0));
    EXPECT_EQ(store.changeSignature(), "3:1700000000.123456789|0:9.0|20:7.5|-");
}

class ZCodeSessionFactsTest : public ZCodeStoreTest {
protected:
    std::unique_ptr<ZCodeDatabase> db;

    void SetUp() override {
        db = std::make_unique<ZCodeDatabase>(cliPath());
        createCommandLineTables(*db);
    }

    void session(const std::string& id, const std::string& rest) {
        db->exec("INSERT INTO session (id, task_type, directory, title, time_updated, time_compacting, time_archived,"
                 " parent_id) VALUES (" + q(id) + ", " + rest + ")");
    }
    void message(const std::string& id, const std::string& sessionID, int64_t created, const std::string& data) {
        db->exec("INSERT INTO message VALUES (" + q(id) + ", " + q(sessionID) + ", " + std::to_string(created) + ", " +
                 q(data) + ")");
    }
    void part(const std::string& id, const std::string& messageID, int64_t created, const std::string& data) {
        db->exec("INSERT INTO part VALUES (" + q(id) + ", " + q(messageID) + ", " + std::to_string(created) + ", " +
                 q(data) + ")");
    }
    ZCodeSessionFacts factsOf(const std::string& id) {
        auto read = store.readSessionFacts({id});
        EXPECT_TRUE(read);
        if (!read || !read->contains(id)) return {};
        return read->at(id);
    }
};

TEST_F(ZCodeSessionFactsTest, OpenTurnWithModelTextToolsAndChildren) {
    session("s", "NULL, '/w/s', 'Title', 5000, 4000, NULL, NULL");
    message("u1", "s", 1000, R"({"role":"user","anchor":{"turnId":"t1"}})");
    message("a1", "s", 1100, R"({"role":"assistant","modelId":"glm-4.6"})");
    part("p1", "a1", 1200, R"({"type":"text","text":"hello","time":{"end":1300}})");
    part("p2", "a1", 1250, R"({"type":"tool","callID":"c1","state":{"input":{"command":"ls -la"}}})");
    part("p3", "a1", 1260, R"({"type":"tool","callID":"c2","state":{"input":{"questions":[{"question":"Pick?","header":"H","options":[{"label":"A"},{"label":"B"}]}]}}})");
    db->exec("INSERT INTO turn_usage VALUES ('s', 't1', 'running', NULL, NULL)");
    db->exec("INSERT INTO tool_usage VALUES ('s', 't1', 'c1', 'Bash', 'requested', 1400, 'running')");
    db->exec("INSERT INTO tool_usage VALUES ('s', 't1', 'c2', 'AskUserQuestion', NULL, 1500, 'running')");
    db->exec("INSERT INTO tool_usage VALUES ('s', 't1', 'c3', '', NULL, 1600, 'running')");
    db->exec("INSERT INTO tool_usage VALUES ('s', 't1', 'c4', 'Read', NULL, 1700, 'completed')");
    session("child", "'fork', NULL, 'Child', 6000, NULL, NULL, 's'");
    message("cu", "child", 2000, R"({"role":"user","agent":"explore","anchor":{"turnId":"ct"}})");

    ZCodeSessionFacts facts = factsOf("s");
    EXPECT_EQ(facts.taskType, "interactive");
    EXPECT_EQ(facts.directory, "/w/s");
    EXPECT_EQ(facts.compactingSince, ms(4000));
    EXPECT_EQ(facts.turnID, "t1");
    EXPECT_EQ(facts.turnStartedAt, ms(1000));
    EXPECT_FALSE(facts.turnStatus);
    EXPECT_EQ(facts.model, "glm-4.6");
    EXPECT_EQ(facts.text, "hello");
    EXPECT_EQ(facts.textID, "p1");
    EXPECT_EQ(facts.textEndedAt, ms(1300));
    ASSERT_EQ(facts.tools.size(), 2u);
    EXPECT_EQ(facts.tools[0].name, "AskUserQuestion");
    EXPECT_EQ(facts.tools[0].question, "Pick?");
    ASSERT_EQ(facts.tools[0].questions.size(), 1u);
    EXPECT_EQ(facts.tools[0].questions[0].options.size(), 2u);
    EXPECT_EQ(facts.tools[1].name, "Bash");
    EXPECT_EQ(facts.tools[1].approval, "requested");
    EXPECT_NE(facts.tools[1].label.find("ls -la"), std::string::npos);
    ASSERT_EQ(facts.children.size(), 1u);
    EXPECT_EQ(facts.children[0].agent, "explore");
    EXPECT_EQ(facts.children[0].turnID, "ct");
    EXPECT_EQ(facts.openChildTurns, std::vector<Date>{ms(2000)});
}

TEST_F(ZCodeSessionFactsTest, UntrackedOrArchivedSessionsGetOnlyTheirOwnFields) {
    session("w", "'workflow_child', NULL, 'W', 10, NULL, NULL, NULL");
    session("z", "'interactive', NULL, 'Z', 10, NULL, 0, NULL");
    for (const char* id : {"w", "z"}) message(std::string("m") + id, id, 1000, R"({"role":"user","anchor":{"turnId":"t"}})");
    auto w = factsOf("w");
    EXPECT_EQ(w.taskType, "workflow_child");
    EXPECT_FALSE(w.turnID);
    auto z = factsOf("z");
    EXPECT_TRUE(z.archived);
    EXPECT_FALSE(z.turnID);
    auto read = store.readSessionFacts({"nobody"});
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
}

TEST_F(ZCodeSessionFactsTest, ErrorDetailFallsBackToTheAssistantMessage) {
    session("e", "'interactive', NULL, NULL, 10, NULL, NULL, NULL");
    session("n", "'interactive', NULL, NULL, 10, NULL, NULL, NULL");
    session("x", "'interactive', NULL, NULL, 10, NULL, NULL, NULL");
    for (const char* id : {"e", "n", "x"}) {
        message(std::string("u") + id, id, 1000, R"({"role":"user","anchor":{"turnId":"t"}})");
        db->exec(std::string("INSERT INTO turn_usage VALUES ('") + id + "', 't', 'error', 3000, " +
                 (std::string(id) == "x" ? "'own'" : "NULL") + ")");
    }
    message("ae", "e", 1100, R"({"role":"assistant","error":{"name":"APIError","data":{"code":"rate_limit"}}})");
    message("an", "n", 1100, R"({"role":"assistant","error":{"name":"APIError"}})");
    message("ax", "x", 1100, R"({"role":"assistant","error":{"name":"APIError"}})");
    EXPECT_EQ(factsOf("e").errorDetail, "rate_limit");
    EXPECT_EQ(factsOf("n").errorDetail, "APIError");
    EXPECT_EQ(factsOf("x").errorDetail, "own");
    EXPECT_EQ(factsOf("x").turnEndedAt, ms(3000));
}

TEST_F(ZCodeSessionFactsTest, UserMessageWithoutAnchorGivesOnlyAStartTime) {
    session("s", "'interactive', NULL, NULL, 10, NULL, NULL, NULL");
    message("u", "s", 1000, R"({"role":"user"})");
    db->exec("INSERT INTO tool_usage VALUES ('s', NULL, 'c1', 'Bash', NULL, 1, 'running')");
    auto facts = factsOf("s");
    EXPECT_FALSE(facts.turnID);
    EXPECT_EQ(facts.turnStartedAt, ms(1000));
    EXPECT_TRUE(facts.tools.empty());
}

TEST_F(ZCodeSessionFactsTest, LongTextKeepsItsLastBytes) {
    session("s", "'interactive', NULL, NULL, 10, NULL, NULL, NULL");
    message("a", "s", 1000, R"({"role":"assistant"})");
    std::string text = "HEAD" + std::string(4996, 'x');
    part("p", "a", 1000, "{\"type\":\"text\",\"text\":\"" + text + "\"}");
    auto facts = factsOf("s");
    ASSERT_TRUE(facts.text);
    EXPECT_LE(facts.text->size(), 2048u);
    EXPECT_TRUE(facts.text->starts_with("…"));
    EXPECT_EQ(facts.text->find("HEAD"), std::string::npos);
}

TEST_F(ZCodeSessionFactsTest, KeepsTheSixteenNewestChildren) {
    session("s", "'interactive', NULL, NULL, 10, NULL, NULL, NULL");
    for (int i = 0; i < 20; ++i) {
        std::string id = "c" + std::to_string(i);
        session(id, "'fork', NULL, NULL, " + std::to_string(100 + i) + ", NULL, NULL, 's'");
        if (i % 2 == 0) message("m" + id, id, 500 + i, R"({"role":"user","anchor":{"turnId":"t"}})");
    }
    auto facts = factsOf("s");
    ASSERT_EQ(facts.children.size(), 16u);
    EXPECT_EQ(facts.children.front().id, "c19");
    EXPECT_EQ(facts.children.back().id, "c4");
    EXPECT_EQ(facts.openChildTurns.size(), 8u);  // c18, c16, ..., c4
}

TEST_F(ZCodeSessionFactsTest, MissingConversationTablesLeaveTheirFieldsEmpty) {
    db.reset();
    std::filesystem::remove(cliPath());
    db = std::make_unique<ZCodeDatabase>(cliPath());
    db->exec("CREATE TABLE session (id TEXT, title TEXT)");
    db->exec("INSERT INTO session VALUES ('s', 'Only')");
    auto facts = factsOf("s");
    EXPECT_EQ(facts.title, "Only");
    EXPECT_EQ(facts.taskType, "interactive");
    EXPECT_FALSE(facts.turnID);
    EXPECT_TRUE(facts.children.empty());
}

}  // namespace
}  // namespace vazadar
