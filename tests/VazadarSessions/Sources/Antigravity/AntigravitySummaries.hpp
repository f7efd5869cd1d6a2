#pragma once
// Builds Antigravity summaries databases and their protobuf "raw_summary" records for tests.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vazadar::antigravity_test {

// A protobuf message written field by field.
class Proto {
public:
    Proto& varint(uint64_t field, uint64_t value) {
        key(field, 0);
        putVarint(value);
        return *this;
    }
    Proto& bytes(uint64_t field, const std::string& value) {
        key(field, 2);
        putVarint(value.size());
        data_ += value;
        return *this;
    }
    Proto& message(uint64_t field, const Proto& value) { return bytes(field, value.data_); }
    Proto& raw(const std::string& value) {
        data_ += value;
        return *this;
    }
    const std::string& data() const { return data_; }

    static std::string encodeVarint(uint64_t value) {
        Proto p;
        p.putVarint(value);
        return p.data_;
    }

private:
    void key(uint64_t field, int wire) { putVarint(field << 3 | static_cast<uint64_t>(wire)); }
    void putVarint(uint64_t value) {
        while (value >= 0x80) {
            data_.push_back(static_cast<char>((value & 0x7F) | 0x80));
            value >>= 7;
        }
        data_.push_back(static_cast<char>(value));
    }
    std::string data_;
};

inline const std::string conversationA = "11111111-2222-4333-8444-555555555555";
inline const std::string conversationB = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
inline const std::string trajectory = "99999999-8888-4777-8666-555555555555";
inline const std::string execution = "12345678-1234-4234-8234-123456789abc";

struct OptionSpec {
    std::string id;
    std::string label;
};
struct QuestionSpecText {
    std::string text;
    std::vector<OptionSpec> options;
    uint64_t multi = 0;
};

inline Proto questionMessage(const QuestionSpecText& q) {
    Proto message;
    message.bytes(1, q.text);
    for (const auto& option : q.options) message.message(2, Proto().bytes(1, option.id).bytes(2, option.label));
    if (q.multi) message.varint(3, q.multi);
    return message;
}

struct SummaryShape {
    std::string conversation = conversationA;
    std::vector<QuestionSpecText> questions{{"Which way?", {{"opt-a", "Left"}, {"opt-b", "Right"}}}};
    uint64_t kind = 132;
    uint64_t stepIndex = 7;
};

// A summary record whose field 8 holds an ask-question step.
inline std::string questionSummary(const SummaryShape& shape = {}) {
    Proto list;
    for (const auto& q : shape.questions) list.message(1, questionMessage(q));
    Proto reference;
    reference.bytes(1, trajectory).varint(2, shape.stepIndex).bytes(4, shape.conversation);
    Proto metadata;
    metadata.bytes(12, execution).message(20, reference);
    Proto step;
    step.varint(1, shape.kind).varint(4, 9).message(5, metadata).message(56, Proto().message(22, list));
    if (shape.kind == 132) step.bytes(140, "x");
    else step.message(154, list);
    Proto entry;
    entry.message(1, step).varint(2, shape.stepIndex);
    Proto summary;
    summary.bytes(1, "title").bytes(4, trajectory).message(8, entry);
    return summary.data();
}

struct Row {
    std::string id = conversationA;
    std::optional<std::string> title = "Fix the build";
    std::string status = "CASCADE_RUN_STATUS_IDLE";
    std::string modified = "2026-12-17T10:00:00Z";
    std::optional<std::string> userInput = "2026-12-17T09:59:00Z";
    std::optional<std::string> workspaces = R"(["file:///home/me/proj"])";
    int notFullyIdle = 0;
    std::optional<std::string> appDir = "/home/me/.gemini/antigravity";
    std::optional<int64_t> stepCount = 20;
    std::optional<int64_t> lastUserInputStepIndex = 10;
    std::optional<std::string> summary = std::string("\x0a\x01x", 3);
    std::string parent{};
    int nesting = 0;
    int killed = 0;
};

// The app's table, written through SQLite; `withOptional` adds the optional columns.
class SummariesDatabase {
public:
    explicit SummariesDatabase(const std::filesystem::path& path, bool withOptional = true, bool wal = false) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        if (wal) exec("PRAGMA journal_mode=WAL");
        std::string columns =
            "conversation_id TEXT, title TEXT, status TEXT, last_modified_time TEXT, last_user_input_time TEXT, "
            "workspace_uris TEXT, not_fully_idle INTEGER, app_data_dir TEXT, parent_conversation_id TEXT, "
            "nesting_depth INTEGER, killed INTEGER";
        if (withOptional) columns += ", step_count INTEGER, last_user_input_step_index INTEGER, raw_summary BLOB";
        exec("CREATE TABLE conversation_summaries (" + columns + ")");
        optional_ = withOptional;
    }
    ~SummariesDatabase() { sqlite3_close(db_); }

    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        sqlite3_free(error);
    }

    void insert(const Row& row) {
        std::string sql =
            "INSERT INTO conversation_summaries (conversation_id, title, status, last_modified_time, "
            "last_user_input_time, workspace_uris, not_fully_idle, app_data_dir, parent_conversation_id, nesting_depth, "
            "killed";
        if (optional_) sql += ", step_count, last_user_input_step_index, raw_summary";
        sql += ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11";
        if (optional_) sql += ", ?12, ?13, ?14";
        sql += ")";
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        auto text = [&](int index, const std::optional<std::string>& value) {
            if (value) sqlite3_bind_text(statement, index, value->c_str(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
            else sqlite3_bind_null(statement, index);
        };
        text(1, row.id);
        text(2, row.title);
        text(3, row.status);
        text(4, row.modified);
        text(5, row.userInput);
        text(6, row.workspaces);
        sqlite3_bind_int(statement, 7, row.notFullyIdle);
        text(8, row.appDir);
        text(9, row.parent);
        sqlite3_bind_int(statement, 10, row.nesting);
        sqlite3_bind_int(statement, 11, row.killed);
        if (optional_) {
            if (row.stepCount) sqlite3_bind_int64(statement, 12, *row.stepCount);
            else sqlite3_bind_null(statement, 12);
            if (row.lastUserInputStepIndex) sqlite3_bind_int64(statement, 13, *row.lastUserInputStepIndex);
            else sqlite3_bind_null(statement, 13);
            if (row.summary)
                sqlite3_bind_blob(statement, 14, row.summary->data(), static_cast<int>(row.summary->size()), SQLITE_TRANSIENT);
            else sqlite3_bind_null(statement, 14);
        }
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    bool optional_ = true;
};

}  // namespace vazadar::antigravity_test
