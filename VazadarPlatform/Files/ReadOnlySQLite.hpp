#pragma once
// A SQLite database opened strictly read-only through a "file:" URI, with prepared statements
// read row by row. Nothing here writes, creates or migrates a database.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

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
    Step step();
    // Column reads of the current row. Text is nothing for NULL; invalid UTF-8 is replaced.
    std::optional<std::string> text(int column) const;
    // NULL reads as 0.
    int64_t integer(int column) const;
    // Nothing for NULL.
    std::optional<double> real(int column) const;
    // The column holds text (not a number, blob or NULL) in the current row.
    bool isText(int column) const;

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
    struct Close {
        void operator()(sqlite3* database) const;
    };
    explicit ReadOnlySQLiteDatabase(sqlite3* database) : database_(database) {}
    std::unique_ptr<sqlite3, Close> database_;
};

}  // namespace vazadar
