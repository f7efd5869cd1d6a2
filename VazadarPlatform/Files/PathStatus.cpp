#include "VazadarPlatform/Files/PathStatus.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vazadar {

namespace {

PathStatus statusOf(const struct stat& st) {
    PathStatus status;
    if (S_ISREG(st.st_mode)) status.kind = PathStatus::Kind::regular;
    else if (S_ISDIR(st.st_mode)) status.kind = PathStatus::Kind::directory;
    else if (S_ISLNK(st.st_mode)) status.kind = PathStatus::Kind::link;
    else if (S_ISSOCK(st.st_mode)) status.kind = PathStatus::Kind::socket;
    status.owner = static_cast<uint32_t>(st.st_uid);
    status.permissions = static_cast<uint32_t>(st.st_mode & 07777);
    return status;
}

}  // namespace

std::expected<PathStatus, int> PathStatus::of(const std::filesystem::path& path, bool followLinks) {
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return std::unexpected(errno);
    return statusOf(st);
}

std::expected<PathStatus, int> PathStatus::ofDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(errno);
    return statusOf(st);
}

std::expected<PathStatus, int> PathStatus::ofEntry(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(errno);
    return statusOf(st);
}

bool isExecutableFile(const std::filesystem::path& path) {
    auto status = PathStatus::of(path, true);
    return status && status->kind == PathStatus::Kind::regular && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace vazadar

namespace vazadar {

bool isReadablePath(const std::filesystem::path& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace vazadar
