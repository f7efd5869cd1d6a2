// Codex's state database read strictly read-only, in each schema variant, and its side files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "VazadarSessions/Sources/Codex/CodexSessionFiles.hpp"
#include "VazadarSessions/Sources/Codex/CodexStateStore.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;

// A writable connection the test owns, as Codex would hold it.
struct Writer {
    explicit Writer(const std::filesystem::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
    ~Writer() { sqlite3_close(db); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        sqlite3_free(error);
    }
    sqlite3* db = nullptr;
};

constexpr double t0 = 1750000000;  // seconds since 1970

TEST(CodexStateStoreTest, PicksTheDatabaseWithTheGreatestNumber) {
    TempFolder home("cxs");
    for (const char* name : {"state_4.sqlite", "state_12.sqlite", "state_x.sqlite", "state_.sqlite", "state_99.sqlite-wal",
                             "state_-1.sqlite"})
        testing::writeFile(home / name, "");
    EXPECT_EQ(CodexStateStore(home.path()).latestDatabasePath(), home / "state_12.sqlite");
    TempFolder empty("cxs");
    EXPECT_FALSE(CodexStateStore(empty.path()).latestDatabasePath());
    EXPECT_FALSE(CodexStateStore(empty.path()).threads(Date::fromUnix(0)));
}

TEST(CodexStateStoreTest, SchemaVariants) {
    struct Case {
        std::string schema;
        std::string insert;
        std::string select;
        double scale;
    };
    const Case cases[] = {
        {"id TEXT", "INSERT INTO threads VALUES ('a')",
         "SELECT id, NULL, NULL, NULL, NULL, NULL,\n       NULL, NULL, NULL, NULL, NULL\nFROM threads\nWHERE NULL IS NULL OR "
         "NULL >= ?1\nORDER BY NULL DESC\nLIMIT 400",
         1},
        {"id TEXT, recency_at_ms INTEGER, updated_at INTEGER", "INSERT INTO threads VALUES ('a', 1, 2)", "", 1000},
        {"id TEXT, updated_at INTEGER", "INSERT INTO threads VALUES ('a', 5)", "", 1},
    };
    auto columns = [](const std::string& schema) {
        std::set<std::string> names;
        size_t at = 0;
        while (at < schema.size()) {
            size_t end = schema.find(',', at);
            std::string piece = schema.substr(at, end == std::string::npos ? std::string::npos : end - at);
            piece.erase(0, piece.find_first_not_of(' '));
            names.insert(piece.substr(0, piece.find(' ')));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return names;
    };
    for (const auto& c : cases) {
        auto query = CodexStateStore::threadsQuery(columns(c.schema));
        if (!c.select.empty()) {
            EXPECT_EQ(query.text, c.select);
        }
        EXPECT_EQ(query.scale, c.scale) << c.schema;
    }
    EXPECT_NE(CodexStateStore::threadsQuery(columns(cases[1].schema)).text.find("COALESCE(recency_at_ms, NULL)"),
              std::string::npos);

    // Only an id column: every row qualifies with nothing else known.
    TempFolder home("cxs");
    {
        Writer w(home / "state_1.sqlite");
        w.exec("CREATE TABLE threads (id TEXT); INSERT INTO threads VALUES ('a'), (''), (NULL);");
    }
    auto rows = CodexStateStore(home.path()).threads(Date::fromUnix(t0));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0], CodexThreadRow{.id = "a"});
}

TEST(CodexStateStoreTest, FullRowsNewestFirstWithinTheWindow) {
    TempFolder home("cxs");
    {
        Writer w(home / "state_3.sqlite");
        w.exec("CREATE TABLE threads (id TEXT, rollout_path TEXT, name TEXT, title TEXT, cwd TEXT, model TEXT, originator "
               "TEXT, source TEXT, archived INTEGER, recency_at_ms INTEGER, updated_at_ms INTEGER, thread_source TEXT)");
        auto ms = [](double seconds) { return std::to_string(static_cast<int64_t>(seconds * 1000)); };
        w.exec("INSERT INTO threads VALUES ('old', NULL, NULL, NULL, NULL, NULL, NULL, 'cli', 0, " + ms(t0 - 100000) +
               ", NULL, NULL)");
        w.exec("INSERT INTO threads VALUES ('new', '/r.jsonl', 'Name', '', '/w', 'gpt', 'codex-tui', ' vscode ', 1, NULL, " +
               ms(t0 + 10) + ", 'user')");
        w.exec("INSERT INTO threads VALUES ('mid', NULL, NULL, NULL, NULL, NULL, NULL, 'vscode', 0, " + ms(t0 + 5) +
               ", NULL, 'subagent')");
        w.exec("INSERT INTO threads VALUES ('spawn', NULL, NULL, NULL, NULL, NULL, NULL, "
               "'{\"subagent\":{\"thread_spawn\":{\"parent_thread_id\":\"new\"}}}', 0, NULL, NULL, NULL)");
    }
    auto rows = CodexStateStore(home.path()).threads(Date::fromUnix(t0));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].id, "new");
    EXPECT_EQ((*rows)[0].rolloutPath, "/r.jsonl");
    EXPECT_EQ((*rows)[0].name, "Name");
    EXPECT_FALSE((*rows)[0].title);
    EXPECT_TRUE((*rows)[0].archived);
    EXPECT_EQ((*rows)[0].recencyAt, Date::fromUnix(t0 + 10));
    EXPECT_EQ((*rows)[0].kind, CodexThreadKind{CodexThreadKind::User{"vscode"}});
    EXPECT_EQ((*rows)[1].id, "mid");
    EXPECT_EQ((*rows)[1].kind, CodexThreadKind{});
    EXPECT_EQ((*rows)[2].id, "spawn");
    EXPECT_FALSE((*rows)[2].recencyAt);
    EXPECT_EQ((*rows)[2].kind, CodexThreadKind{CodexThreadKind::Subagent{"new"}});
}

TEST(CodexStateStoreTest, TextTimesAreParsedNotComparedAsNumbers) {
    TempFolder home("cxs");
    {
        Writer w(home / "state_1.sqlite");
        w.exec("CREATE TABLE threads (id TEXT, updated_at TEXT)");
        w.exec("INSERT INTO threads VALUES ('recent', '2025-06-15T15:06:40Z'), ('stale', '2020-01-01T00:00:00Z'),"
               "('number', '" + std::to_string(static_cast<int64_t>(t0 + 1)) + "')");
    }
    auto rows = CodexStateStore(home.path()).threads(Date::fromUnix(t0));
    ASSERT_TRUE(rows);
    std::vector<std::string> ids;
    for (const auto& row : *rows) ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"recent", "number"}));
    EXPECT_EQ((*rows)[0].recencyAt, Date::fromUnix(1750000000));
}

TEST(CodexStateStoreTest, ReadsBesideAWriterHoldingTheWriteAheadLog) {
    TempFolder home("cx s?#%");
    Writer w(home / "state_2.sqlite");
    w.exec("PRAGMA journal_mode=WAL; CREATE TABLE threads (id TEXT, updated_at INTEGER);");
    w.exec("INSERT INTO threads VALUES ('first', " + std::to_string(static_cast<int64_t>(t0)) + ")");
    ASSERT_TRUE(std::filesystem::exists(home.string() + "/state_2.sqlite-wal"));
    CodexStateStore store(home.path());
    auto uris = CodexStateStore::uriVariants(home / "state_2.sqlite");
    ASSERT_EQ(uris.size(), 2u);
    EXPECT_TRUE(uris[0].ends_with("?mode=ro&readonly_shm=1"));
    EXPECT_EQ(uris[0].find('?'), uris[0].rfind('?'));
    auto rows = store.threads(Date::fromUnix(0));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
    // A row committed later by the open writer is seen by the next read.
    w.exec("INSERT INTO threads VALUES ('second', " + std::to_string(static_cast<int64_t>(t0 + 1)) + ")");
    rows = store.threads(Date::fromUnix(0));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].id, "second");
}

TEST(CodexStateStoreTest, NothingIsWrittenAndAnEmptyTableIsAnEmptyList) {
    TempFolder home("cxs");
    {
        Writer w(home / "state_1.sqlite");
        w.exec("CREATE TABLE threads (id TEXT)");
    }
    auto rows = CodexStateStore(home.path()).threads(Date::fromUnix(0));
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"state_1.sqlite"});
    // A database without a threads table reads as nothing.
    TempFolder other("cxs");
    {
        Writer w(other / "state_1.sqlite");
        w.exec("CREATE TABLE other (id TEXT)");
    }
    EXPECT_FALSE(CodexStateStore(other.path()).threads(Date::fromUnix(0)));
}

TEST(CodexSessionFilesTest, IndexImportsAndSignatures) {
    TempFolder home("cxs");
    testing::writeFile(home / "session_index.jsonl",
                       "{\"id\":\"a\",\"thread_name\":\"One\"}\n\nnot json\n{\"id\":5,\"thread_name\":\"x\"}\n"
                       "{\"id\":\"a\",\"thread_name\":\"Two\"}\r\n{\"id\":\"a\",\"thread_name\":\"\"}\n{\"id\":\"b\",\"thread_name\":\"B\"}");
    EXPECT_EQ(readCodexSessionIndex(home.path()), (std::map<std::string, std::string>{{"a", "Two"}, {"b", "B"}}));
    testing::writeFile(home / "external_agent_session_imports.json",
                       R"({"records":[{"imported_thread_id":"x"},{"imported_thread_id":""},{}]})");
    EXPECT_EQ(readCodexSessionImports(home.path()), std::set<std::string>{"x"});
    testing::writeFile(home / "external_agent_session_imports.json", R"({"records":{}})");
    EXPECT_TRUE(readCodexSessionImports(home.path()).empty());

    testing::writeFile(home / "big", std::string(codexSideFileLimit, 'x'));
    EXPECT_TRUE(readCodexFileIfSmall(home / "big"));
    testing::appendFile(home / "big", "x");
    EXPECT_FALSE(readCodexFileIfSmall(home / "big"));

    CodexStateStore store(home.path());
    EXPECT_FALSE(store.signature("missing"));
    ASSERT_TRUE(testing::setModificationTime(home / "big", int64_t(1700000000), 0));
    auto before = store.signature("big");
    EXPECT_EQ(before, "721692800:" + std::to_string(codexSideFileLimit + 1));
    ASSERT_TRUE(testing::setModificationTime(home / "big", int64_t(1700000000), 500000000));
    EXPECT_NE(store.signature("big"), before);
}

TEST(CodexSessionFilesTest, ThreadLinks) {
    const std::string id = "0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
    EXPECT_EQ(codexThreadURL(id), "codex://threads/" + id);
    std::string upper = id;
    upper[0] = 'A';
    upper[3] = 'A';
    for (const std::string& bad : {upper, id.substr(1), id + " ", std::string("{") + id.substr(1)})
        EXPECT_FALSE(codexThreadURL(bad)) << bad;
}

}  // namespace
}  // namespace vazadar
