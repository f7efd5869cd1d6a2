#include "VazadarPlatform/Files/PathStatus.hpp"

#include <unistd.h>


namespace vazadar {

namespace {

std::expected<PathStatus, int> statusOf(const std::expected<EntryStatus, int>& entry) {
    if (!entry) return std::unexpected(entry.error());
    return PathStatus{entry->kind, entry->owner, entry->permissions};
}

}  // namespace

std::expected<PathStatus, int> PathStatus::of(const std::filesystem::path& path, bool followLinks) {
    return statusOf(EntryStatus::of(path.c_str(), followLinks));
}

std::expected<PathStatus, int> PathStatus::ofDescriptor(int fd) { return statusOf(EntryStatus::ofDescriptor(fd)); }

std::expected<PathStatus, int> PathStatus::ofEntry(int folder, const std::string& name) {
    return statusOf(EntryStatus::ofEntry(folder, name));
}

bool isExecutableFile(const std::filesystem::path& path) {
    auto status = PathStatus::of(path, true);
    return status && status->kind == PathStatus::Kind::regular && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace vazadar

namespace vazadar {

bool isReadablePath(const std::filesystem::path& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace vazadar
