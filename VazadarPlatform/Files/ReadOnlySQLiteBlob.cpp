#include "VazadarPlatform/Files/ReadOnlySQLiteBlob.hpp"

#include <sqlite3.h>

namespace vazadar {

void ReadOnlySQLiteBlob::Close::operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }

std::optional<ReadOnlySQLiteBlob> ReadOnlySQLiteBlob::open(ReadOnlySQLiteDatabase& database, const char* table,
                                                           const char* column, int64_t rowID) {
    sqlite3_blob* blob = nullptr;
    int result = sqlite3_blob_open(database.database_.get(), "main", table, column, rowID, 0, &blob);
    ReadOnlySQLiteBlob opened(blob);
    if (result != SQLITE_OK || !blob) return std::nullopt;
    return opened;
}

uint32_t ReadOnlySQLiteBlob::size() const {
    int bytes = sqlite3_blob_bytes(blob_.get());
    return bytes < 0 ? 0 : static_cast<uint32_t>(bytes);
}

std::optional<uint8_t> ReadOnlySQLiteBlob::byte(uint32_t offset) const {
    unsigned char value = 0;
    if (offset > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
    if (sqlite3_blob_read(blob_.get(), &value, 1, static_cast<int>(offset)) != SQLITE_OK) return std::nullopt;
    return value;
}

std::optional<std::string> ReadOnlySQLiteBlob::bytes(uint32_t offset, uint32_t count) const {
    if (offset > static_cast<uint32_t>(INT32_MAX) || count > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
    std::string buffer(count, '\0');
    if (count == 0) return buffer;
    if (sqlite3_blob_read(blob_.get(), buffer.data(), static_cast<int>(count), static_cast<int>(offset)) != SQLITE_OK)
        return std::nullopt;
    return buffer;
}

}  // namespace vazadar
