#include "VazadarPlatform/Files/RegularFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace vazadar {

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// openat, retried when a signal interrupts it.
int openRetrying(int folder, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(folder, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::expected<RegularFile, RegularFile::OpenError> RegularFile::adopt(UniqueFD fd) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(OpenError{OpenError::Step::stat, errno});
    auto revision = FileRevision::fromStat(st);
    if (!revision) return std::unexpected(OpenError{OpenError::Step::notRegular, 0});
    RegularFile file;
    file.fd_ = std::move(fd);
    file.revision_ = *revision;
    file.owner_ = static_cast<uint32_t>(st.st_uid);
    return file;
}

std::expected<RegularFile, RegularFile::OpenError> RegularFile::open(const std::filesystem::path& path, bool followLinks) {
    UniqueFD fd(openRetrying(AT_FDCWD, path.c_str(), kReadFlags | (followLinks ? 0 : O_NOFOLLOW)));
    if (!fd) return std::unexpected(OpenError{OpenError::Step::open, errno});
    return adopt(std::move(fd));
}

std::expected<RegularFile, RegularFile::OpenError> RegularFile::openAt(int folder, const std::string& name) {
    UniqueFD fd(openRetrying(folder, name.c_str(), kReadFlags | O_NOFOLLOW));
    if (!fd) return std::unexpected(OpenError{OpenError::Step::open, errno});
    return adopt(std::move(fd));
}

std::optional<RegularFile> RegularFile::openBeneath(int folder, const std::filesystem::path& relative) {
    std::vector<std::string> parts;
    for (const auto& part : relative) parts.push_back(part.string());
    if (parts.empty()) return std::nullopt;
    UniqueFD current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!current) return std::nullopt;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        const bool last = i + 1 == parts.size();
        const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? O_NONBLOCK : O_DIRECTORY);
        UniqueFD next(openRetrying(current.get(), part.c_str(), flags));
        if (!next) return std::nullopt;
        current = std::move(next);
    }
    auto file = adopt(std::move(current));
    if (!file) return std::nullopt;
    return std::move(*file);
}

std::optional<FileRevision> RegularFile::currentRevision() const {
    if (!fd_) return std::nullopt;
    return FileRevision::read(fd_.get());
}

std::optional<uint64_t> RegularFile::seekToEnd() const {
    if (!fd_) return std::nullopt;
    off_t end = ::lseek(fd_.get(), 0, SEEK_END);
    if (end < 0) return std::nullopt;
    return static_cast<uint64_t>(end);
}

std::expected<size_t, int> RegularFile::readInto(uint64_t offset, char* buffer, size_t count) const {
    if (!fd_) return std::unexpected(EBADF);
    if (offset > static_cast<uint64_t>(INT64_MAX)) return std::unexpected(EOVERFLOW);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_.get(), buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::expected<std::string, int> RegularFile::read(uint64_t offset, size_t count) const {
    std::string out;
    out.resize(count);
    auto n = readInto(offset, out.data(), count);
    if (!n) return std::unexpected(n.error());
    out.resize(*n);
    return out;
}

std::expected<std::string, int> RegularFile::readAll(size_t limit) const {
    if (revision_.size > 0 && static_cast<uint64_t>(revision_.size) > limit) return std::unexpected(EFBIG);
    // One byte beyond what fstat saw, so growth (even past the limit) shows.
    std::string bytes;
    bytes.resize(std::min(limit, static_cast<size_t>(std::max<int64_t>(revision_.size, 0))) + 1);
    size_t used = 0;
    for (;;) {
        auto n = readInto(used, bytes.data() + used, bytes.size() - used);
        if (!n) return std::unexpected(n.error());
        used += *n;
        if (used < bytes.size()) break;  // end of file
        if (used > limit) return std::unexpected(EFBIG);
        bytes.resize(std::min(limit + 1, bytes.size() * 2 + 4096));
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace vazadar
