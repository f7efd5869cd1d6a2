#include "VazadarPlatform/Files/ReadOnlySQLite.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

TEST(ReadOnlySQLiteTest, FileURIsEncodeEverythingButPathCharacters) {
    EXPECT_EQ(sqliteFileURI("/a b/c?d#e%f", "mode=ro"), "file:/a%20b/c%3Fd%23e%25f?mode=ro");
    EXPECT_FALSE(ReadOnlySQLiteDatabase::open(sqliteFileURI("/nonexistent/x.sqlite", "mode=ro"), 10));
}

TEST(ReadOnlySQLiteTest, ReadsRowsAndRefusesWrites) {
    testing::TempFolder folder("sq l?");
    auto path = folder / "db.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (a TEXT, b REAL); INSERT INTO t VALUES ('x', 1.5), (NULL, NULL), (X'FF', 2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto database = ReadOnlySQLiteDatabase::open(sqliteFileURI(path.string(), "mode=ro"), 50);
    ASSERT_TRUE(database);
    EXPECT_EQ(database->columnNames("t"), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(database->columnNames("missing").empty());
    auto statement = database->prepare("SELECT a, b FROM t WHERE b IS NULL OR b >= ?1 ORDER BY rowid");
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->bindDouble(1, 1.0));
    ASSERT_EQ(statement->step(), ReadOnlySQLiteStatement::Step::row);
    EXPECT_EQ(statement->text(0), "x");
    EXPECT_TRUE(statement->isText(0));
    EXPECT_EQ(statement->real(1), 1.5);
    ASSERT_EQ(statement->step(), ReadOnlySQLiteStatement::Step::row);
    EXPECT_FALSE(statement->text(0));
    EXPECT_FALSE(statement->real(1));
    EXPECT_EQ(statement->integer(1), 0);
    ASSERT_EQ(statement->step(), ReadOnlySQLiteStatement::Step::row);
    EXPECT_EQ(statement->text(0), "\xEF\xBF\xBD");  // invalid UTF-8 replaced
    EXPECT_EQ(statement->step(), ReadOnlySQLiteStatement::Step::done);
    auto write = database->prepare("INSERT INTO t VALUES ('y', 3)");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->step(), ReadOnlySQLiteStatement::Step::error);
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(ReadOnlySQLiteTest, ImmutableOnlyWithoutAWalOrJournal) {
    testing::TempFolder folder("sqo");
    std::string path = (folder / "db.sqlite").string();
    EXPECT_TRUE(readOnlyOpenQueries(path).empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(readOnlyOpenQueries(path), (std::vector<std::string>{"mode=ro&immutable=1"}));
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; INSERT INTO t VALUES (2);", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(readOnlyOpenQueries(path), (std::vector<std::string>{"mode=ro&readonly_shm=1", "mode=ro"}));

    // A write in the WAL while the writer stays open is seen by a read.
    auto count = withReadOnlyDatabase(path, [](ReadOnlySQLiteDatabase& database) -> std::optional<int64_t> {
        auto statement = database.prepare("SELECT count(*) FROM t");
        if (!statement || statement->step() != ReadOnlySQLiteStatement::Step::row) return std::nullopt;
        return statement->integer(0);
    });
    EXPECT_EQ(count, std::optional<int64_t>(2));
    sqlite3_close(db);
}

}  // namespace
}  // namespace vazadar
