#include "VazadarPlatform/Files/ReadOnlySQLite.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

std::string sqliteFileURI(std::string_view path, std::string_view query) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                    c == '_' || c == '~' || c == '/';
        if (keep) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    uri.push_back('?');
    uri.append(query);
    return uri;
}

void ReadOnlySQLiteStatement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

void ReadOnlySQLiteDatabase::Close::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

bool ReadOnlySQLiteStatement::bindDouble(int index, double value) {
    return sqlite3_bind_double(statement_.get(), index, value) == SQLITE_OK;
}

bool ReadOnlySQLiteStatement::bindText(int index, std::string_view value) {
    return sqlite3_bind_text(statement_.get(), index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

ReadOnlySQLiteStatement::Step ReadOnlySQLiteStatement::step() {
    switch (sqlite3_step(statement_.get())) {
        case SQLITE_ROW: return Step::row;
        case SQLITE_DONE: return Step::done;
        default: return Step::error;
    }
}

std::optional<std::string> ReadOnlySQLiteStatement::text(int column) const {
    if (sqlite3_column_type(statement_.get(), column) == SQLITE_NULL) return std::nullopt;
    const unsigned char* bytes = sqlite3_column_text(statement_.get(), column);
    if (!bytes) return std::nullopt;
    auto size = static_cast<size_t>(sqlite3_column_bytes(statement_.get(), column));
    std::string_view raw(reinterpret_cast<const char*>(bytes), size);
    if (unicode::isValidUTF8(raw)) return std::string(raw);
    return unicode::encodeUTF8(unicode::decodeUTF8(raw));
}

int64_t ReadOnlySQLiteStatement::integer(int column) const { return sqlite3_column_int64(statement_.get(), column); }

std::optional<double> ReadOnlySQLiteStatement::real(int column) const {
    if (sqlite3_column_type(statement_.get(), column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(statement_.get(), column);
}

bool ReadOnlySQLiteStatement::isText(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_TEXT;
}

bool ReadOnlySQLiteStatement::isInteger(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_INTEGER;
}

std::vector<std::string> readOnlyOpenQueries(const std::string& path) {
    struct stat info {};
    bool hasWal = ::stat((path + "-wal").c_str(), &info) == 0;
    bool hasJournal = ::stat((path + "-journal").c_str(), &info) == 0;
    if (::stat(path.c_str(), &info) != 0) return {};
    if (!hasWal && !hasJournal) return {"mode=ro&immutable=1"};
    if (hasWal) return {"mode=ro&readonly_shm=1", "mode=ro"};
    return {"mode=ro"};
}

std::optional<ReadOnlySQLiteDatabase> ReadOnlySQLiteDatabase::open(const std::string& uri, int busyTimeoutMilliseconds) {
    sqlite3* handle = nullptr;
    int result = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    ReadOnlySQLiteDatabase database(handle);
    if (result != SQLITE_OK || !handle) return std::nullopt;
    sqlite3_busy_timeout(handle, busyTimeoutMilliseconds);
    return database;
}

std::optional<ReadOnlySQLiteStatement> ReadOnlySQLiteDatabase::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int result = sqlite3_prepare_v2(database_.get(), sql.data(), static_cast<int>(sql.size()), &statement, &tail);
    ReadOnlySQLiteStatement prepared(statement);
    if (result != SQLITE_OK || !statement) return std::nullopt;
    return prepared;
}

std::set<std::string> ReadOnlySQLiteDatabase::columnNames(std::string_view table) {
    std::set<std::string> names;
    auto statement = prepare("PRAGMA table_info(" + std::string(table) + ")");
    if (!statement) return names;
    while (statement->step() == ReadOnlySQLiteStatement::Step::row) {
        auto name = statement->text(1);
        if (name && !name->empty()) names.insert(std::move(*name));
    }
    return names;
}

}  // namespace vazadar
