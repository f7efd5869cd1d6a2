#pragma once
// Why an operation of a services database failed; the description is what logs and the
// core script see.
#include <cstdint>
#include <string>

namespace vazadar {

struct SQLiteError {
    enum class Kind { openFailed, sqlFailed, wrongParameterCount, blobNotSupported, txBodyThrew };
    Kind kind = Kind::sqlFailed;
    std::string path{};    // openFailed
    int32_t code = 0;      // openFailed, sqlFailed: SQLite's result code
    std::string message{};  // openFailed, sqlFailed: SQLite's message
    int64_t expected = 0;  // wrongParameterCount
    int64_t got = 0;       // wrongParameterCount

    static SQLiteError openFailed(std::string path, int32_t code, std::string message);
    static SQLiteError sqlFailed(int32_t code, std::string message);
    static SQLiteError wrongParameterCount(int64_t expected, int64_t got);
    static SQLiteError blobNotSupported();
    static SQLiteError txBodyThrew();

    std::string description() const;
    bool operator==(const SQLiteError&) const = default;
};

}  // namespace vazadar
