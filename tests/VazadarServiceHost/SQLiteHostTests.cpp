#include "VazadarServiceHost/SQL/SQLiteHost.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Parameters = std::optional<std::vector<HostValue>>;

class SQLiteHostTest : public ::testing::Test {
protected:
    std::unique_ptr<SQLiteHost> open(const std::string& name = "vazadar.db") {
        auto host = SQLiteHost::open((temp / "services" / name).string(), SyncProfile::fullfsync);
        EXPECT_TRUE(host) << (host ? "" : host.error().description());
        return host ? std::move(*host) : nullptr;
    }

    testing::TempFolder temp{"vz-sqlhost"};
    void SetUp() override { fs::create_directories(temp / "services"); }
};

TEST_F(SQLiteHostTest, OpensInWALModeAndKeepsTheFilesPrivate) {
    fs::permissions(temp / "services", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read);
    auto db = open();
    ASSERT_TRUE(db);
    auto mode = db->all("PRAGMA journal_mode", std::nullopt);
    ASSERT_TRUE(mode);
    EXPECT_EQ((*mode)[0][0].second, HostValue::text("wal"));
    auto sync = db->all("PRAGMA synchronous", std::nullopt);
    EXPECT_EQ((*sync)[0][0].second, HostValue::integer(2));  // FULL
    ASSERT_TRUE(db->exec("CREATE TABLE t(x)"));
    const auto base = (temp / "services" / "vazadar.db").string();
    for (const auto& file : {base, base + "-wal", base + "-shm"}) EXPECT_EQ(testing::permissionsOf(file), 0600u) << file;
    EXPECT_EQ(testing::permissionsOf(temp / "services"), 0700u);

    EXPECT_EQ(toString(SyncProfile::barrierFsync), "barrierFsync");
    EXPECT_EQ(fromString<SyncProfile>("fullfsync"), SyncProfile::fullfsync);
    EXPECT_FALSE(fromString<SyncProfile>("FullFsync"));
}

TEST_F(SQLiteHostTest, PermissionsAreTightenedAfterWritesButNeverAfterReads) {
    auto db = open();
    ASSERT_TRUE(db->exec("CREATE TABLE t(x)"));
    const auto file = temp / "services" / "vazadar.db";
    auto loosen = [&] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read); };

    loosen();
    ASSERT_TRUE(db->all("SELECT * FROM t", std::nullopt));
    EXPECT_EQ(testing::permissionsOf(file), 0640u);
    ASSERT_TRUE(db->run("INSERT INTO t VALUES (1)", std::nullopt));
    EXPECT_EQ(testing::permissionsOf(file), 0600u);
    loosen();
    ASSERT_TRUE(db->exec("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(testing::permissionsOf(file), 0600u);
    loosen();
    auto committed = db->transaction<int>([&]() -> std::expected<int, SQLiteError> {
        EXPECT_EQ(testing::permissionsOf(file), 0640u);
        return 7;
    });
    EXPECT_EQ(committed, 7);
    EXPECT_EQ(testing::permissionsOf(file), 0600u);
    loosen();
    EXPECT_FALSE(db->exec("NOT SQL"));
    EXPECT_EQ(testing::permissionsOf(file), 0640u);
}

TEST_F(SQLiteHostTest, OpeningInAMissingFolderNamesThePathAndCode) {
    const auto path = (temp / "missing" / "vazadar.db").string();
    auto host = SQLiteHost::open(path, SyncProfile::barrierFsync);
    ASSERT_FALSE(host);
    EXPECT_EQ(host.error().kind, SQLiteError::Kind::openFailed);
    EXPECT_EQ(host.error().code, 14);
    EXPECT_EQ(host.error().description().rfind("cannot open database " + path + " (sqlite 14): ", 0), 0u)
        << host.error().description();
}

TEST_F(SQLiteHostTest, ParameterListsAreCheckedOnlyWhenGiven) {
    auto db = open();
    struct Case {
        const char* sql;
        Parameters parameters;
        std::optional<std::string> error;  // nothing: runs
    };
    const std::vector<Case> cases{
        {"SELECT ?, ?", std::vector<HostValue>{HostValue::integer(1)}, "statement expects 2 parameters, got 1"},
        {"SELECT ?, ?", std::vector<HostValue>{}, "statement expects 2 parameters, got 0"},
        {"SELECT ?, ?", std::nullopt, std::nullopt},
        {"SELECT 1", std::vector<HostValue>{}, std::nullopt},
        {"SELECT 1", std::vector<HostValue>{HostValue::integer(1)}, "statement expects 0 parameters, got 1"},
        {"SELECT ?1, ?1", std::vector<HostValue>{HostValue::text("x")}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto rows = db->all(c.sql, c.parameters);
        auto changes = db->run(c.sql, c.parameters);
        if (c.error) {
            ASSERT_FALSE(rows) << c.sql;
            EXPECT_EQ(rows.error().description(), *c.error);
            ASSERT_FALSE(changes);
            EXPECT_EQ(changes.error().description(), *c.error);
        } else {
            EXPECT_TRUE(rows) << c.sql << ": " << rows.error().description();
            EXPECT_TRUE(changes) << c.sql;
        }
    }
    // Unbound parameters are NULL.
    auto unbound = db->all("SELECT ? AS a, ? IS NULL AS b", std::nullopt);
    EXPECT_EQ((*unbound)[0], (HostRow{{"a", HostValue::null()}, {"b", HostValue::integer(1)}}));
}

TEST_F(SQLiteHostTest, RowsKeepColumnOrderTypesAndTheLaterOfTwoNames) {
    auto db = open();
    auto rows = db->all("SELECT ?1 AS t, ?2 AS i, ?3 AS r, ?4 AS n, 1 AS a, 2 AS a",
                        std::vector<HostValue>{HostValue::text("héllo"), HostValue::integer(-(int64_t{1} << 62)),
                                               HostValue::real(0.5), HostValue::null()});
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0], (HostRow{{"t", HostValue::text("héllo")},
                                   {"i", HostValue::integer(-(int64_t{1} << 62))},
                                   {"r", HostValue::real(0.5)},
                                   {"n", HostValue::null()},
                                   {"a", HostValue::integer(2)}}));
    // Text binds and reads as a C string: an embedded NUL ends it.
    auto nul = db->all("SELECT char(97, 0, 98) AS s", std::nullopt);
    EXPECT_EQ((*nul)[0][0].second, HostValue::text("a"));
}

TEST_F(SQLiteHostTest, BlobsEmptyTextsAndMultipleStatements) {
    auto db = open();
    ASSERT_TRUE(db->exec("CREATE TABLE t(x); INSERT INTO t VALUES (1); INSERT INTO t VALUES (x'00');"));
    auto blob = db->all("SELECT x FROM t ORDER BY rowid", std::nullopt);
    ASSERT_FALSE(blob);
    EXPECT_EQ(blob.error().description(), "blob values are not part of the host interface");

    EXPECT_TRUE(db->exec("  -- nothing here\n"));
    auto none = db->all(" ", std::nullopt);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().description().rfind("sqlite 0: ", 0), 0u) << none.error().description();
    EXPECT_FALSE(db->run("-- only a comment", std::nullopt));

    auto first = db->all("SELECT 1 AS one; SELECT 2 AS two", std::nullopt);
    EXPECT_EQ(*first, (std::vector<HostRow>{{{"one", HostValue::integer(1)}}}));
    ASSERT_TRUE(db->exec("CREATE TABLE u(y); INSERT INTO u VALUES (5)"));
    EXPECT_EQ(db->all("SELECT y FROM u", std::nullopt)->size(), 1u);

    auto syntax = db->exec("NOT SQL");
    ASSERT_FALSE(syntax);
    EXPECT_EQ(syntax.error().description(), "sqlite 1: near \"NOT\": syntax error");
}

TEST_F(SQLiteHostTest, RunCountsTheConnectionsLastChange) {
    auto db = open();
    ASSERT_TRUE(db->exec("CREATE TABLE t(x)"));
    EXPECT_EQ(db->run("INSERT INTO t VALUES (?)", std::vector<HostValue>{HostValue::real(1.5)}), 1);
    EXPECT_EQ(db->run("INSERT INTO t SELECT x FROM t", std::nullopt), 1);
    EXPECT_EQ(db->run("UPDATE t SET x = 0", std::nullopt), 2);
    // A query changes nothing: the count of the latest change stays.
    EXPECT_EQ(db->run("SELECT * FROM t", std::nullopt), 2);
    auto failed = db->run("INSERT INTO missing VALUES (1)", std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description(), "sqlite 1: no such table: missing");
}

TEST_F(SQLiteHostTest, TransactionsCommitRollBackAndRefuseNesting) {
    auto db = open();
    ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON; CREATE TABLE p(id INTEGER PRIMARY KEY);"
                         "CREATE TABLE c(pid REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED); CREATE TABLE t(x)"));
    auto count = [&](const char* table) {
        return std::get<int64_t>((*db->all(std::string("SELECT count(*) FROM ") + table, std::nullopt))[0][0].second.value);
    };

    auto failedBody = db->transaction<int>([&]() -> std::expected<int, SQLiteError> {
        EXPECT_TRUE(db->run("INSERT INTO t VALUES (1)", std::nullopt));
        return std::unexpected(SQLiteError::txBodyThrew());
    });
    EXPECT_EQ(failedBody.error(), SQLiteError::txBodyThrew());
    EXPECT_EQ(count("t"), 0);

    auto nested = db->transaction<int>([&]() -> std::expected<int, SQLiteError> {
        return db->transaction<int>([]() -> std::expected<int, SQLiteError> { return 1; });
    });
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().description(), "sqlite 1: cannot start a transaction within a transaction");

    // A COMMIT that fails (a deferred foreign key) rolls back and leaves no transaction open.
    auto commit = db->transaction<int>([&]() -> std::expected<int, SQLiteError> {
        EXPECT_TRUE(db->run("INSERT INTO t VALUES (2)", std::nullopt));
        EXPECT_TRUE(db->run("INSERT INTO c VALUES (42)", std::nullopt));
        return 1;
    });
    ASSERT_FALSE(commit);
    EXPECT_EQ(commit.error().description(), "sqlite 19: FOREIGN KEY constraint failed");
    EXPECT_EQ(count("t"), 0);
    EXPECT_EQ(count("c"), 0);
    EXPECT_TRUE(db->exec("BEGIN IMMEDIATE; ROLLBACK"));

    EXPECT_EQ(db->transaction<int>([&]() -> std::expected<int, SQLiteError> {
        EXPECT_TRUE(db->run("INSERT INTO t VALUES (3)", std::nullopt));
        return 3;
    }),
              3);
    EXPECT_EQ(count("t"), 1);
}

TEST_F(SQLiteHostTest, ACloseDatabaseFailsEveryOperation) {
    auto db = open();
    db->close();
    EXPECT_FALSE(db->exec("SELECT 1"));
    EXPECT_FALSE(db->all("SELECT 1", std::nullopt));
    EXPECT_FALSE(db->run("SELECT 1", std::nullopt));
    db->close();
}

}  // namespace
}  // namespace vazadar
