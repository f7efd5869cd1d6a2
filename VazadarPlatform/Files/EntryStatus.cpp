#include "VazadarPlatform/Files/EntryStatus.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>

namespace vazadar {

namespace {

EntryStatus statusOf(const struct stat& st) {
    EntryStatus status;
    if (S_ISREG(st.st_mode)) status.kind = EntryStatus::Kind::regular;
    else if (S_ISDIR(st.st_mode)) status.kind = EntryStatus::Kind::directory;
    else if (S_ISLNK(st.st_mode)) status.kind = EntryStatus::Kind::link;
    else if (S_ISSOCK(st.st_mode)) status.kind = EntryStatus::Kind::socket;
    status.owner = static_cast<uint32_t>(st.st_uid);
    status.permissions = static_cast<uint32_t>(st.st_mode & 07777);
    status.size = static_cast<int64_t>(st.st_size);
    status.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    status.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    status.device = static_cast<uint64_t>(st.st_dev);
    status.inode = static_cast<uint64_t>(st.st_ino);
    return status;
}

}  // namespace

std::expected<EntryStatus, int> EntryStatus::of(const char* path, bool followLinks) {
    struct stat st {};
    if ((followLinks ? ::stat(path, &st) : ::lstat(path, &st)) != 0) return std::unexpected(errno);
    return statusOf(st);
}

std::expected<EntryStatus, int> EntryStatus::ofDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(errno);
    return statusOf(st);
}

std::expected<EntryStatus, int> EntryStatus::ofEntry(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(errno);
    return statusOf(st);
}

std::expected<std::string, int> resolvedRealPath(const char* path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    if (!resolved) return std::unexpected(errno);
    return std::string(resolved.get());
}

std::expected<int64_t, int> availableBytes(const char* path) {
    struct statvfs vfs {};
    if (::statvfs(path, &vfs) != 0) return std::unexpected(errno);
    constexpr auto limit = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
    const auto bytes = static_cast<unsigned __int128>(vfs.f_bavail) * vfs.f_frsize;
    return static_cast<int64_t>(bytes > limit ? limit : bytes);
}

}  // namespace vazadar
