#include "VazadarSessions/Sources/Codex/CodexStateStore.hpp"

#include <charconv>
#include <fmt/format.h>
#include <system_error>

#include "VazadarPlatform/Files/FileRevision.hpp"
#include "VazadarPlatform/Files/ReadOnlySQLite.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

std::optional<int64_t> databaseNumber(const std::string& name) {
    if (!name.starts_with("state_") || !name.ends_with(".sqlite")) return std::nullopt;
    if (name.size() <= 13) return std::nullopt;
    std::string_view middle(name.data() + 6, name.size() - 13);
    if (middle.front() == '+') middle.remove_prefix(1);
    if (middle.empty()) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), value);
    if (error != std::errc() || end != middle.data() + middle.size()) return std::nullopt;
    return value;
}

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) return std::nullopt;
    return text;
}

// A number written as text, else an internet date-time.
std::optional<Date> recencyFromText(const std::string& text, double scale) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        if (value > 0) return Date::fromUnix(value / scale);
        return std::nullopt;
    }
    return parseCodexTimestamp(text);
}

bool exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

}  // namespace

std::optional<std::filesystem::path> CodexStateStore::latestDatabasePath() const {
    std::error_code error;
    std::filesystem::directory_iterator it(home_, error);
    if (error) return std::nullopt;
    std::optional<std::pair<int64_t, std::string>> best;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::string name = it->path().filename().string();
        auto number = databaseNumber(name);
        if (!number) continue;
        if (!best || *number > best->first) best = {*number, name};
    }
    if (!best) return std::nullopt;
    return home_ / best->second;
}

std::vector<std::string> CodexStateStore::uriVariants(const std::filesystem::path& database) {
    std::string path = database.string();
    bool wal = exists(path + "-wal");
    bool journal = exists(path + "-journal");
    std::vector<std::string> queries;
    if (wal) {
        queries = {"mode=ro&readonly_shm=1", "mode=ro"};
    } else if (journal) {
        queries = {"mode=ro"};
    } else {
        // A database opened as immutable is never checked for changes: plain read-only first.
        queries = {"mode=ro", "mode=ro&immutable=1"};
    }
    std::vector<std::string> uris;
    for (const auto& query : queries) uris.push_back(sqliteFileURI(path, query));
    return uris;
}

CodexStateStore::Query CodexStateStore::threadsQuery(const std::set<std::string>& columns) {
    auto column = [&](const char* name) { return columns.contains(name) ? std::string(name) : std::string("NULL"); };
    std::string recency;
    double scale = 1;
    if (columns.contains("recency_at_ms")) {
        recency = "COALESCE(recency_at_ms, " + column("updated_at_ms") + ")";
        scale = 1000;
    } else if (columns.contains("updated_at_ms")) {
        recency = "updated_at_ms";
        scale = 1000;
    } else {
        recency = column("updated_at");
    }
    std::string text = "SELECT id, " + column("rollout_path") + ", " + column("name") + ", " + column("title") + ", " +
                       column("cwd") + ", " + column("model") + ",\n       " + column("originator") + ", " +
                       column("source") + ", " + column("archived") + ", " + recency + ", " + column("thread_source") +
                       "\nFROM threads\nWHERE " + recency + " IS NULL OR " + recency + " >= ?1\nORDER BY " + recency +
                       " DESC\nLIMIT " + std::to_string(rowLimit);
    return {std::move(text), scale};
}

std::optional<std::vector<CodexThreadRow>> CodexStateStore::queryThreads(const std::string& uri, Date since) {
    auto database = ReadOnlySQLiteDatabase::open(uri, busyTimeoutMilliseconds);
    if (!database) return std::nullopt;
    auto columns = database->columnNames("threads");
    if (!columns.contains("id")) return std::nullopt;
    Query query = threadsQuery(columns);
    auto statement = database->prepare(query.text);
    if (!statement) return std::nullopt;
    statement->bindDouble(1, since.timeIntervalSince1970() * query.scale);
    std::vector<CodexThreadRow> rows;
    bool first = true;
    while (true) {
        auto step = statement->step();
        if (step == ReadOnlySQLiteStatement::Step::done) break;
        if (step == ReadOnlySQLiteStatement::Step::error) {
            if (first || rows.empty()) return std::nullopt;
            break;
        }
        first = false;
        auto id = nonEmpty(statement->text(0));
        if (!id) continue;
        CodexThreadRow row;
        row.id = *id;
        row.rolloutPath = nonEmpty(statement->text(1));
        row.name = nonEmpty(statement->text(2));
        row.title = nonEmpty(statement->text(3));
        row.cwd = nonEmpty(statement->text(4));
        row.model = nonEmpty(statement->text(5));
        row.originator = nonEmpty(statement->text(6));
        auto source = nonEmpty(statement->text(7));
        row.archived = statement->integer(8) != 0;
        if (statement->isText(9)) {
            // A time stored as text compares above every number in SQL: parse it and filter here.
            auto recency = recencyFromText(*statement->text(9), query.scale);
            if (recency && *recency < since) continue;
            row.recencyAt = recency;
        } else if (auto value = statement->real(9); value && *value > 0) {
            row.recencyAt = Date::fromUnix(*value / query.scale);
        }
        auto threadSource = nonEmpty(statement->text(10));
        std::optional<JSONValue> sourceValue, threadSourceValue;
        if (source) sourceValue = JSONValue(*source);
        if (threadSource) threadSourceValue = JSONValue(*threadSource);
        row.kind = CodexThreadKind::fromSource(sourceValue ? &*sourceValue : nullptr,
                                               threadSourceValue ? &*threadSourceValue : nullptr);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::vector<CodexThreadRow>> CodexStateStore::threads(Date since) const {
    auto database = latestDatabasePath();
    if (!database) return std::nullopt;
    for (const auto& uri : uriVariants(*database))
        if (auto rows = queryThreads(uri, since)) return rows;
    return std::nullopt;
}

std::optional<std::string> CodexStateStore::signature(const std::string& fileName) const {
    auto revision = FileRevision::read(home_ / fileName, true);
    if (!revision) return std::nullopt;
    double modified = static_cast<double>(revision->modifiedSeconds) +
                      static_cast<double>(revision->modifiedNanoseconds) / 1e9 - Date::unixOffset;
    return fmt::format("{}:{}", modified, revision->size);
}

}  // namespace vazadar
