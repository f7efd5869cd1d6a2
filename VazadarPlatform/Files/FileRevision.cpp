#include "VazadarPlatform/Files/FileRevision.hpp"

#include <sys/stat.h>

namespace vazadar {

std::optional<FileRevision> FileRevision::fromStat(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    FileRevision r;
    r.device = static_cast<uint64_t>(st.st_dev);
    r.inode = static_cast<uint64_t>(st.st_ino);
    r.size = static_cast<int64_t>(st.st_size);
    r.mode = static_cast<uint16_t>(st.st_mode & 0xFFFF);
    r.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    r.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    r.changedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
    r.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return r;
}

std::optional<FileRevision> FileRevision::read(const std::filesystem::path& path, bool followSymlinks) {
    struct stat st{};
    int rc = followSymlinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return std::nullopt;
    return fromStat(st);
}

std::optional<FileRevision> FileRevision::read(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return fromStat(st);
}

}  // namespace vazadar
