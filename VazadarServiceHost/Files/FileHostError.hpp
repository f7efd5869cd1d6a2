#pragma once
// Why a file host operation failed; the description is the message the script's Error carries.
#include <cstdint>
#include <string>

namespace vazadar {

struct FileHostError {
    enum class Kind { lstatFailed, realpathFailed, listDirFailed, freeBytesFailed };
    Kind kind = Kind::listDirFailed;
    std::string path{};
    int32_t errnoValue = 0;

    std::string description() const;
    bool operator==(const FileHostError&) const = default;
};

}  // namespace vazadar
