#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vazadar {

namespace {

Date dateOf(const struct timespec& ts) {
    return Date::fromUnix(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

RegularFileAttributes attributesOf(const struct stat& st) {
    RegularFileAttributes a;
    a.device = static_cast<uint64_t>(st.st_dev);
    a.fileNumber = static_cast<uint64_t>(st.st_ino);
    a.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    a.mode = st.st_mode;
    a.modificationDate = dateOf(st.st_mtim);
    a.changeDate = dateOf(st.st_ctim);
    return a;
}

}  // namespace

bool isSafePathComponent(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.front() == '.') return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isDirectory(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode);
}

std::optional<RegularFileAttributes> regularFileAttributes(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return attributesOf(st);
}

std::optional<uint64_t> regularFileSize(const std::filesystem::path& path) {
    auto a = regularFileAttributes(path);
    if (!a) return std::nullopt;
    return a->size;
}

ReadHandle& ReadHandle::operator=(ReadHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

ReadHandle::~ReadHandle() { close(); }

void ReadHandle::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::optional<RegularFileAttributes> ReadHandle::attributes() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return attributesOf(st);
}

std::optional<uint64_t> ReadHandle::seekToEnd() const {
    if (fd_ < 0) return std::nullopt;
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return std::nullopt;
    return static_cast<uint64_t>(end);
}

std::optional<size_t> ReadHandle::readInto(uint64_t offset, char* buffer, size_t count) const {
    if (fd_ < 0) return std::nullopt;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::optional<std::string> ReadHandle::read(uint64_t offset, size_t count) const {
    std::string out;
    out.resize(count);
    auto n = readInto(offset, out.data(), count);
    if (!n) return std::nullopt;
    out.resize(*n);
    return out;
}

std::optional<ReadHandle> openRegularFileForReading(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    ReadHandle handle(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return handle;
}

std::vector<std::string> directoryEntryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (true) {
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) names.clear();
            break;
        }
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path, uint64_t maxBytes) {
    auto size = regularFileSize(path);
    if (!size || *size > maxBytes) return std::nullopt;
    auto handle = openRegularFileForReading(path);
    if (!handle) return std::nullopt;
    // Read one byte more than allowed so a file that grew past the limit is refused.
    auto data = handle->read(0, static_cast<size_t>(maxBytes) + 1);
    if (!data || data->size() > maxBytes) return std::nullopt;
    return data;
}

}  // namespace vazadar
