#pragma once
// A SQLite database opened strictly read-only through a "file:" URI, with prepared statements
// read row by row. Nothing here writes, creates or migrates a database.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vazadar {

// "file:" + the path percent-encoded (only unreserved characters and "/" stay) + "?" + query.
std::string sqliteFileURI(std::string_view path, std::string_view query);

class ReadOnlySQLiteStatement {
public:
    enum class Step { row, done, error };

    ReadOnlySQLiteStatement(ReadOnlySQLiteStatement&&) noexcept = default;
    ReadOnlySQLiteStatement& operator=(ReadOnlySQLiteStatement&&) noexcept = default;

    bool bindDouble(int index, double value);
    // A transient copy of the text.
    bool bindText(int index, std::string_view value);
    Step step();
    // Column reads of the current row. Text is nothing for NULL; invalid UTF-8 is replaced.
    std::optional<std::string> text(int column) const;
    // NULL reads as 0.
    int64_t integer(int column) const;
    // Nothing for NULL.
    std::optional<double> real(int column) const;
    // The column holds text (not a number, blob or NULL) in the current row.
    bool isText(int column) const;
    // The column holds an integer in the current row.
    bool isInteger(int column) const;

private:
    friend class ReadOnlySQLiteDatabase;
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    explicit ReadOnlySQLiteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

class ReadOnlySQLiteDatabase {
public:
    // Opens with SQLITE_OPEN_READONLY | SQLITE_OPEN_URI and sets the busy time-out; nothing
    // when the open fails.
    static std::optional<ReadOnlySQLiteDatabase> open(const std::string& uri, int busyTimeoutMilliseconds);

    ReadOnlySQLiteDatabase(ReadOnlySQLiteDatabase&&) noexcept = default;
    ReadOnlySQLiteDatabase& operator=(ReadOnlySQLiteDatabase&&) noexcept = default;

    // The whole text must be one statement; nothing when it does not prepare.
    std::optional<ReadOnlySQLiteStatement> prepare(std::string_view sql);
    // The column names of a table ("PRAGMA table_info"); empty for a missing table. The name
    // is placed into the statement as is: pass constants only.
    std::set<std::string> columnNames(std::string_view table);

private:
    friend class ReadOnlySQLiteBlob;
    struct Close {
        void operator()(sqlite3* database) const;
    };
    explicit ReadOnlySQLiteDatabase(sqlite3* database) : database_(database) {}
    std::unique_ptr<sqlite3, Close> database_;
};

// The URI parameter lists for reading a database another program keeps writing, in the order to
// try them. "immutable=1" (no locking, no change checks) only while neither a "-wal" nor a
// "-journal" file exists, since a revision change during an immutable read fails it.
std::vector<std::string> readOnlyOpenQueries(const std::string& path);

// Opens `path` strictly read-only with each parameter list of readOnlyOpenQueries in turn
// (busy time-out 250 ms) and answers the first present result of `body`; nothing when the
// file is missing or every attempt fails.
template <class Body>
auto withReadOnlyDatabase(const std::string& path, Body&& body)
    -> std::invoke_result_t<Body&, ReadOnlySQLiteDatabase&> {
    for (const auto& query : readOnlyOpenQueries(path)) {
        auto database = ReadOnlySQLiteDatabase::open(sqliteFileURI(path, query), 250);
        if (!database) continue;
        auto result = body(*database);
        if (result) return result;
    }
    return std::nullopt;
}

}  // namespace vazadar
