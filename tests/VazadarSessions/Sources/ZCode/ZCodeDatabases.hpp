#pragma once
// Writable stand-ins for ZCode's two databases under a storage root, in the full schema or
// with columns left out, filled through plain SQL.
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vazadar::testing {

class ZCodeDatabase {
public:
    explicit ZCodeDatabase(const std::filesystem::path& path, bool wal = false) {
        std::filesystem::create_directories(path.parent_path());
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open " + path.string());
        // The source under test may hold a read lock for a moment.
        sqlite3_busy_timeout(db_, 10000);
        if (wal) exec("PRAGMA journal_mode=WAL");
    }
    ~ZCodeDatabase() { sqlite3_close_v2(db_); }
    ZCodeDatabase(const ZCodeDatabase&) = delete;
    ZCodeDatabase& operator=(const ZCodeDatabase&) = delete;

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text + " in " + sql);
        }
    }

private:
    sqlite3* db_ = nullptr;
};

inline const std::vector<std::string>& zcodeTaskColumns() {
    static const std::vector<std::string> columns{"workspace_key", "workspace_path", "title",      "task_status",
                                                  "model",         "created_at",     "updated_at", "unread_at",
                                                  "cron_automation_id", "deleted",   "archived"};
    return columns;
}

// "tasks" with task_id and every other column the store reads except those in `without`.
inline void createTasksTable(ZCodeDatabase& db, const std::vector<std::string>& without = {}) {
    std::string sql = "CREATE TABLE tasks (task_id TEXT";
    for (const auto& column : zcodeTaskColumns()) {
        bool skip = false;
        for (const auto& w : without) skip = skip || w == column;
        if (!skip) sql += ", " + column;
    }
    db.exec(sql + ")");
}

inline void createCommandLineTables(ZCodeDatabase& db) {
    db.exec(
        "CREATE TABLE session (id TEXT PRIMARY KEY, task_type TEXT, directory TEXT, title TEXT, time_updated INTEGER,"
        " time_compacting INTEGER, time_archived INTEGER, parent_id TEXT);"
        "CREATE TABLE message (id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER, data TEXT);"
        "CREATE TABLE part (id TEXT PRIMARY KEY, message_id TEXT, time_created INTEGER, data TEXT);"
        "CREATE TABLE turn_usage (session_id TEXT, turn_id TEXT, status TEXT, completed_at INTEGER, error_code TEXT);"
        "CREATE TABLE tool_usage (session_id TEXT, turn_id TEXT, tool_call_id TEXT, tool_name TEXT,"
        " approval_status TEXT, started_at INTEGER, status TEXT);");
}

// SQL text literal.
inline std::string q(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "''";
        else out += c;
    }
    return out + "'";
}

}  // namespace vazadar::testing
