#include "VazadarServiceHost/SQL/SQLiteHost.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace vazadar {

namespace fs = std::filesystem;

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

}  // namespace

std::expected<std::unique_ptr<SQLiteHost>, SQLiteError> SQLiteHost::open(std::string path, SyncProfile profile) {
    std::unique_ptr<SQLiteHost> host(new SQLiteHost(std::move(path), profile));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(host->path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK || !db) {
        std::string message = db ? sqlite3_errmsg(db) : "sqlite3_open_v2 failed";
        if (db) sqlite3_close_v2(db);
        return std::unexpected(SQLiteError::openFailed(host->path_, rc, std::move(message)));
    }
    host->db_ = db;
    std::vector<std::string> statements{"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"};
    for (auto statement : syncProfileStatements(profile)) statements.emplace_back(statement);
    for (const auto& statement : statements) {
        if (auto done = host->execute(statement); !done) {
            host->close();
            return std::unexpected(done.error());
        }
    }
    host->tightenPermissions();
    return host;
}

SQLiteHost::~SQLiteHost() { close(); }

void SQLiteHost::close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

SQLiteError SQLiteHost::lastError(int code) const {
    return SQLiteError::sqlFailed(code, db_ ? sqlite3_errmsg(db_) : "database is closed");
}

std::expected<void, SQLiteError> SQLiteHost::execute(const std::string& sql) {
    if (!db_) return std::unexpected(lastError(SQLITE_MISUSE));
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return std::unexpected(SQLiteError::sqlFailed(rc, std::move(text)));
    }
    sqlite3_free(message);
    return {};
}

std::expected<void, SQLiteError> SQLiteHost::exec(const std::string& sql) {
    auto done = execute(sql);
    if (done) tightenPermissions();
    return done;
}

namespace {

// Prepares the first statement of `sql` and binds `parameters` when given.
std::expected<Statement, SQLiteError> prepare(sqlite3* db, const std::string& sql,
                                              const std::optional<std::vector<HostValue>>& parameters) {
    if (!db) return std::unexpected(SQLiteError::sqlFailed(SQLITE_MISUSE, "database is closed"));
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK || !statement) return std::unexpected(SQLiteError::sqlFailed(rc, sqlite3_errmsg(db)));
    if (!parameters) return statement;
    const int expected = sqlite3_bind_parameter_count(statement.get());
    if (static_cast<size_t>(expected) != parameters->size())
        return std::unexpected(SQLiteError::wrongParameterCount(expected, static_cast<int64_t>(parameters->size())));
    for (size_t i = 0; i < parameters->size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        const auto& value = (*parameters)[i].value;
        int bound = SQLITE_OK;
        if (const auto* text = std::get_if<std::string>(&value)) {
            bound = sqlite3_bind_text(statement.get(), position, text->c_str(), -1, SQLITE_TRANSIENT);
        } else if (const auto* integer = std::get_if<int64_t>(&value)) {
            bound = sqlite3_bind_int64(statement.get(), position, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            bound = sqlite3_bind_double(statement.get(), position, *real);
        } else {
            bound = sqlite3_bind_null(statement.get(), position);
        }
        if (bound != SQLITE_OK) return std::unexpected(SQLiteError::sqlFailed(bound, sqlite3_errmsg(db)));
    }
    return statement;
}

std::expected<HostRow, SQLiteError> readRow(sqlite3_stmt* statement) {
    HostRow row;
    const int count = sqlite3_column_count(statement);
    row.reserve(static_cast<size_t>(count));
    for (int column = 0; column < count; ++column) {
        HostValue value;
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: value = HostValue::integer(sqlite3_column_int64(statement, column)); break;
        case SQLITE_FLOAT: value = HostValue::real(sqlite3_column_double(statement, column)); break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            value = HostValue::text(text ? std::string(text) : std::string());
            break;
        }
        case SQLITE_BLOB: return std::unexpected(SQLiteError::blobNotSupported());
        default: value = HostValue::null(); break;
        }
        const char* rawName = sqlite3_column_name(statement, column);
        std::string name = rawName ? rawName : "";
        bool replaced = false;
        for (auto& [existing, slot] : row) {
            if (existing == name) {
                slot = std::move(value);
                replaced = true;
                break;
            }
        }
        if (!replaced) row.emplace_back(std::move(name), std::move(value));
    }
    return row;
}

}  // namespace

std::expected<std::vector<HostRow>, SQLiteError> SQLiteHost::all(const std::string& sql,
                                                                 const std::optional<std::vector<HostValue>>& parameters) {
    auto statement = prepare(db_, sql, parameters);
    if (!statement) return std::unexpected(statement.error());
    std::vector<HostRow> rows;
    for (;;) {
        const int rc = sqlite3_step(statement->get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return std::unexpected(lastError(rc));
        auto row = readRow(statement->get());
        if (!row) return std::unexpected(row.error());
        rows.push_back(std::move(*row));
    }
    return rows;
}

std::expected<int64_t, SQLiteError> SQLiteHost::run(const std::string& sql,
                                                    const std::optional<std::vector<HostValue>>& parameters) {
    auto statement = prepare(db_, sql, parameters);
    if (!statement) return std::unexpected(statement.error());
    const int rc = sqlite3_step(statement->get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::unexpected(lastError(rc));
    statement->reset();
    tightenPermissions();
    return static_cast<int64_t>(sqlite3_changes64(db_));
}

void SQLiteHost::tightenPermissions() const {
    std::error_code ignored;
    constexpr auto fileMode = fs::perms::owner_read | fs::perms::owner_write;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::permissions(path_ + suffix, fileMode, ignored);
    const auto folder = fs::path(path_).parent_path();
    // The root folder is never narrowed.
    if (!folder.empty() && folder != folder.root_path()) fs::permissions(folder, fs::perms::owner_all, ignored);
}

}  // namespace vazadar
