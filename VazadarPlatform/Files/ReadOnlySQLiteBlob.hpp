#pragma once
// One BLOB value of a read-only database, read piecewise through SQLite's incremental blob
// interface (never copied whole). Closed with the object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "VazadarPlatform/Files/ReadOnlySQLite.hpp"

struct sqlite3_blob;

namespace vazadar {

class ReadOnlySQLiteBlob {
public:
    // Opens `column` of `table` in schema "main" at `rowID` read-only; nothing when SQLite
    // refuses (a NULL value, a missing row or column). The names are constants of the caller.
    static std::optional<ReadOnlySQLiteBlob> open(ReadOnlySQLiteDatabase& database, const char* table, const char* column,
                                                  int64_t rowID);

    ReadOnlySQLiteBlob(ReadOnlySQLiteBlob&&) noexcept = default;
    ReadOnlySQLiteBlob& operator=(ReadOnlySQLiteBlob&&) noexcept = default;

    uint32_t size() const;
    std::optional<uint8_t> byte(uint32_t offset) const;
    // `count` bytes from `offset` in one read; nothing when the read fails.
    std::optional<std::string> bytes(uint32_t offset, uint32_t count) const;

private:
    struct Close {
        void operator()(sqlite3_blob* blob) const;
    };
    explicit ReadOnlySQLiteBlob(sqlite3_blob* blob) : blob_(blob) {}
    std::unique_ptr<sqlite3_blob, Close> blob_;
};

}  // namespace vazadar
