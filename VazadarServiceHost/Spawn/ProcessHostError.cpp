#include "VazadarServiceHost/Spawn/ProcessHostError.hpp"

#include <utility>

namespace vazadar {

ProcessHostError ProcessHostError::spawnFailed(std::string path, std::string errnoDescription) {
    return {Kind::spawnFailed, std::move(path), std::move(errnoDescription), 0};
}

ProcessHostError ProcessHostError::outputOpenFailed(std::string path, std::string errnoDescription) {
    return {Kind::outputOpenFailed, std::move(path), std::move(errnoDescription), 0};
}

ProcessHostError ProcessHostError::workingDirectoryUnusable(std::string path) {
    return {Kind::workingDirectoryUnusable, std::move(path), {}, 0};
}

ProcessHostError ProcessHostError::executableNotAbsolute(std::string path) {
    return {Kind::executableNotAbsolute, std::move(path), {}, 0};
}

ProcessHostError ProcessHostError::ownershipUnverifiable(int32_t pid) { return {Kind::ownershipUnverifiable, {}, {}, pid}; }

std::string ProcessHostError::description() const {
    switch (kind) {
        case Kind::spawnFailed: return "cannot spawn " + path + ": " + errnoDescription;
        case Kind::outputOpenFailed: return "cannot open output file " + path + ": " + errnoDescription;
        case Kind::workingDirectoryUnusable: return "working directory does not exist: " + path;
        case Kind::executableNotAbsolute: return "executable path must be absolute: " + path;
        case Kind::ownershipUnverifiable: return "cannot establish ownership identity for pid " + std::to_string(pid);
    }
    return {};
}

}  // namespace vazadar
