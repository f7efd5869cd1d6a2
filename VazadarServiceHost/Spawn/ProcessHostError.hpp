#pragma once
// Why the process host could not start a child.
#include <cstdint>
#include <string>

namespace vazadar {

struct ProcessHostError {
    enum class Kind { spawnFailed, outputOpenFailed, workingDirectoryUnusable, executableNotAbsolute, ownershipUnverifiable };
    Kind kind = Kind::spawnFailed;
    std::string path;
    std::string errnoDescription;  // strerror text, for spawnFailed and outputOpenFailed
    int32_t pid = 0;               // for ownershipUnverifiable

    bool operator==(const ProcessHostError&) const = default;

    static ProcessHostError spawnFailed(std::string path, std::string errnoDescription);
    static ProcessHostError outputOpenFailed(std::string path, std::string errnoDescription);
    static ProcessHostError workingDirectoryUnusable(std::string path);
    static ProcessHostError executableNotAbsolute(std::string path);
    static ProcessHostError ownershipUnverifiable(int32_t pid);

    std::string description() const;
};

}  // namespace vazadar
