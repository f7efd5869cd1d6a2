#pragma once
// One read-write connection to one services database: statements with positional
// parameters, rows as column-keyed values, immediate transactions and a durability profile.
// Every write leaves the database files readable by the user alone. Opened without SQLite's
// own mutex: one thread at a time (the core queue) uses it.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarServiceHost/SQL/HostValue.hpp"
#include "VazadarServiceHost/SQL/SQLiteError.hpp"
#include "VazadarServiceHost/SQL/SyncProfile.hpp"

struct sqlite3;

namespace vazadar {

class SQLiteHost {
public:
    // Opens or creates the database in WAL mode with synchronous FULL and the profile's
    // pragmas, then tightens the files' permissions. Nothing stays open on failure.
    static std::expected<std::unique_ptr<SQLiteHost>, SQLiteError> open(std::string path, SyncProfile profile);
    ~SQLiteHost();
    SQLiteHost(const SQLiteHost&) = delete;
    SQLiteHost& operator=(const SQLiteHost&) = delete;

    const std::string& path() const { return path_; }
    SyncProfile profile() const { return profile_; }

    // Runs every statement of `sql`, discarding rows.
    std::expected<void, SQLiteError> exec(const std::string& sql);
    // Every row of the first statement of `sql`. Without a parameter list nothing is bound
    // and the count is not checked; a list (even empty) must match the statement's count.
    std::expected<std::vector<HostRow>, SQLiteError> all(const std::string& sql,
                                                         const std::optional<std::vector<HostValue>>& parameters);
    // Steps the first statement once; the rows changed by the connection's latest change.
    std::expected<int64_t, SQLiteError> run(const std::string& sql, const std::optional<std::vector<HostValue>>& parameters);

    // `body` between "BEGIN IMMEDIATE" and "COMMIT". A failing body or COMMIT rolls back
    // (a failing ROLLBACK is ignored) and gives that error; a failing BEGIN gives its own.
    template <class T, class Body>
    std::expected<T, SQLiteError> transaction(Body&& body) {
        if (auto begun = execute("BEGIN IMMEDIATE"); !begun) return std::unexpected(begun.error());
        std::expected<T, SQLiteError> result = body();
        if (!result) {
            (void)execute("ROLLBACK");
            return result;
        }
        if (auto committed = execute("COMMIT"); !committed) {
            (void)execute("ROLLBACK");
            return std::unexpected(committed.error());
        }
        tightenPermissions();
        return result;
    }

    // The database, -wal and -shm files to 0600 and their folder to 0700; failures ignored.
    void tightenPermissions() const;
    void close();

private:
    SQLiteHost(std::string path, SyncProfile profile) : path_(std::move(path)), profile_(profile) {}
    // sqlite3_exec of a whole text without tightening permissions.
    std::expected<void, SQLiteError> execute(const std::string& sql);
    SQLiteError lastError(int code) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    SyncProfile profile_;
};

}  // namespace vazadar
