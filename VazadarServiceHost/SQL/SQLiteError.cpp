#include "VazadarServiceHost/SQL/SQLiteError.hpp"

#include <utility>

namespace vazadar {

SQLiteError SQLiteError::openFailed(std::string path, int32_t code, std::string message) {
    return {.kind = Kind::openFailed, .path = std::move(path), .code = code, .message = std::move(message)};
}

SQLiteError SQLiteError::sqlFailed(int32_t code, std::string message) {
    return {.kind = Kind::sqlFailed, .code = code, .message = std::move(message)};
}

SQLiteError SQLiteError::wrongParameterCount(int64_t expected, int64_t got) {
    return {.kind = Kind::wrongParameterCount, .expected = expected, .got = got};
}

SQLiteError SQLiteError::blobNotSupported() { return {.kind = Kind::blobNotSupported}; }

SQLiteError SQLiteError::txBodyThrew() { return {.kind = Kind::txBodyThrew}; }

std::string SQLiteError::description() const {
    switch (kind) {
    case Kind::openFailed:
        return "cannot open database " + path + " (sqlite " + std::to_string(code) + "): " + message;
    case Kind::sqlFailed: return "sqlite " + std::to_string(code) + ": " + message;
    case Kind::wrongParameterCount:
        return "statement expects " + std::to_string(expected) + " parameters, got " + std::to_string(got);
    case Kind::blobNotSupported: return "blob values are not part of the host interface";
    case Kind::txBodyThrew: return "transaction body threw";
    }
    return "sqlite error";
}

}  // namespace vazadar
