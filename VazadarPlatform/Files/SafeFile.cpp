#include "VazadarPlatform/Files/SafeFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace vazadar {

namespace fs = std::filesystem;

namespace {

FileError errnoError(int e, const fs::path& path, const char* what) {
    FileError err;
    err.errnoValue = e;
    switch (e) {
        case ENOENT: err.kind = FileError::Kind::notFound; break;
        case ELOOP: err.kind = FileError::Kind::isLink; break;
        case EACCES:
        case EPERM: err.kind = FileError::Kind::permission; break;
        default: err.kind = FileError::Kind::io; break;
    }
    if (e == ELOOP) err.message = "The file " + path.string() + " is a link; it was not " + what + ".";
    else err.message = "The file " + path.string() + " could not be " + what + ": " + std::strerror(e) + ".";
    return err;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::expected<std::string, FileError> readRegularFile(const fs::path& path, ReadOptions options) {
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f.fd < 0) return std::unexpected(errnoError(errno, path, "read"));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return std::unexpected(errnoError(errno, path, "read"));
    if (!S_ISREG(st.st_mode)) {
        return std::unexpected(FileError{FileError::Kind::notRegular, 0, "The file " + path.string() + " is not a regular file; it was not read."});
    }
    if (options.requireOwner && st.st_uid != geteuid()) {
        return std::unexpected(FileError{FileError::Kind::wrongOwner, 0, "The file " + path.string() + " belongs to another user; it was not read."});
    }
    if (static_cast<uint64_t>(st.st_size) > options.maxBytes) {
        return std::unexpected(FileError{FileError::Kind::tooLarge, 0, "The file " + path.string() + " is too large; it was not read."});
    }
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() >= options.maxBytes) break;
            // The file may have grown since fstat; read on up to the limit.
            out.resize(std::min(options.maxBytes, out.size() + 4096));
        }
        ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errnoError(errno, path, "read"));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    char extra;
    if (got >= options.maxBytes && ::read(f.fd, &extra, 1) == 1) {
        return std::unexpected(FileError{FileError::Kind::tooLarge, 0, "The file " + path.string() + " is too large; it was not read."});
    }
    return out;
}

std::expected<void, FileError> writeFileAtomically(const fs::path& path, std::string_view bytes, WriteOptions options) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return std::unexpected(FileError{FileError::Kind::isLink, 0, "The file " + path.string() + " is a link; it was left unchanged."});
        if (!S_ISREG(st.st_mode)) return std::unexpected(FileError{FileError::Kind::notRegular, 0, "The file " + path.string() + " is not a regular file; it was left unchanged."});
    }
    auto dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::random_device rd;
    std::string tmpName = "." + path.filename().string() + ".tmp-" + std::to_string(rd()) + std::to_string(rd());
    auto tmp = dir / tmpName;
    Fd f;
    f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode);
    if (f.fd < 0) return std::unexpected(errnoError(errno, path, "written"));
    auto fail = [&](int e) {
        ::unlink(tmp.c_str());
        return std::unexpected(errnoError(e, path, "written"));
    };
    if (::fchmod(f.fd, options.mode) != 0) return fail(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (options.fsync && ::fsync(f.fd) != 0) return fail(errno);
    if (::close(f.fd) != 0) {
        f.fd = -1;
        return fail(errno);
    }
    f.fd = -1;
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
    if (options.fsync) {
        Fd d;
        d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d.fd >= 0) ::fsync(d.fd);
    }
    return {};
}

}  // namespace vazadar
