#include "VazadarPlatform/Files/SafeFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"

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

FileError tooLarge(const fs::path& path) {
    return FileError{FileError::Kind::tooLarge, 0, "The file " + path.string() + " is too large; it was not read."};
}

FileError openError(const RegularFile::OpenError& error, const fs::path& path) {
    if (error.step == RegularFile::OpenError::Step::notRegular)
        return FileError{FileError::Kind::notRegular, 0, "The file " + path.string() + " is not a regular file; it was not read."};
    return errnoError(error.errnoValue, path, "read");
}

// renameat, or without replacing an existing target: renameat2's no-replace mode, else (a
// file system without it) a hard link that fails on an existing name. errno on failure.
bool moveIntoPlace(int folder, const char* temporary, const std::string& name, bool replace) {
    if (replace) return ::renameat(folder, temporary, folder, name.c_str()) == 0;
    if (::renameat2(folder, temporary, folder, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::linkat(folder, temporary, folder, name.c_str(), 0) != 0) return false;
    ::unlinkat(folder, temporary, 0);
    return true;
}

}  // namespace

std::expected<std::string, FileError> readRegularFile(const fs::path& path, ReadOptions options) {
    auto file = RegularFile::open(path);
    if (!file) return std::unexpected(openError(file.error(), path));
    if (options.requireOwner && file->owner() != geteuid()) {
        return std::unexpected(FileError{FileError::Kind::wrongOwner, 0, "The file " + path.string() + " belongs to another user; it was not read."});
    }
    auto bytes = file->readAll(options.maxBytes);
    if (!bytes) {
        if (bytes.error() == EFBIG) return std::unexpected(tooLarge(path));
        return std::unexpected(errnoError(bytes.error(), path, "read"));
    }
    return std::move(*bytes);
}

std::expected<std::string, FileError> readRegularFileHead(const fs::path& path, size_t count) {
    auto file = RegularFile::open(path, true);
    if (!file) return std::unexpected(openError(file.error(), path));
    auto bytes = file->read(0, count);
    if (!bytes) return std::unexpected(errnoError(bytes.error(), path, "read"));
    return std::move(*bytes);
}

std::expected<void, AtomicWriteError> writeFileAtomicallyAt(int folder, const std::string& name, std::string_view bytes, WriteOptions options) {
    AtomicWriteError error;
    error.temporaryName = std::move(options.temporaryName);
    if (error.temporaryName.empty()) {
        std::random_device random;
        error.temporaryName = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(static_cast<uint32_t>(random())) + ".tmp";
    }
    const char* tmp = error.temporaryName.c_str();
    UniqueFD file(::openat(folder, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode));
    if (!file) {
        error.errnoValue = errno;
        return std::unexpected(std::move(error));
    }
    auto fail = [&](AtomicWriteError::Step step, int e) {
        file.reset();
        ::unlinkat(folder, tmp, 0);
        error.step = step;
        error.errnoValue = e;
        return std::unexpected(std::move(error));
    };
    using Step = AtomicWriteError::Step;
    if (::fchmod(file.get(), options.mode) != 0) return fail(Step::changeMode, errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Step::write, errno);
        if (n == 0) return fail(Step::write, 0);
        done += static_cast<size_t>(n);
    }
    if (options.fsync && ::fsync(file.get()) != 0) return fail(Step::sync, errno);
    if (file.close() != 0) return fail(Step::close, errno);
    if (!moveIntoPlace(folder, tmp, name, options.replaceExisting)) return fail(Step::rename, errno);
    if (options.fsync) {
        // The folder may have been opened for lookups only; sync it through a fresh descriptor.
        UniqueFD self(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (self) syncFolder(self.get());
    }
    return {};
}

namespace {

// The writer's pid of a temp name ".<name>.<pid>.<number>.tmp", or nothing.
std::optional<int32_t> temporaryWriter(std::string_view entry, const std::string& name) {
    if (!entry.starts_with('.') || !entry.ends_with(".tmp")) return std::nullopt;
    std::string_view middle = entry.substr(1, entry.size() - 5);  // "<name>.<pid>.<number>"
    size_t numberDot = middle.rfind('.');
    if (numberDot == std::string_view::npos || numberDot == 0) return std::nullopt;
    size_t pidDot = middle.rfind('.', numberDot - 1);
    if (pidDot == std::string_view::npos || pidDot == 0) return std::nullopt;
    std::string_view target = middle.substr(0, pidDot);
    std::string_view pidText = middle.substr(pidDot + 1, numberDot - pidDot - 1);
    std::string_view numberText = middle.substr(numberDot + 1);
    auto allDigits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!allDigits(pidText) || !allDigits(numberText) || pidText.size() > 9) return std::nullopt;
    if (!name.empty() && target != name) return std::nullopt;
    return static_cast<int32_t>(std::stol(std::string(pidText)));
}

}  // namespace

size_t removeStaleTemporaryFiles(int folder, const std::string& name) {
    UniqueFD listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return 0;
    DIR* stream = ::fdopendir(listing.get());
    if (!stream) return 0;
    listing.release();  // the stream owns it now
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(stream)) {
        auto writer = temporaryWriter(entry->d_name, name);
        if (!writer || processExists(*writer)) continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        stale.emplace_back(entry->d_name);
    }
    ::closedir(stream);
    size_t removed = 0;
    for (const auto& entry : stale)
        if (::unlinkat(folder, entry.c_str(), 0) == 0) ++removed;
    return removed;
}

std::expected<void, FileError> writeFileAtomically(const fs::path& path, std::string_view bytes, WriteOptions options) {
    if (auto status = PathStatus::of(path, false)) {
        if (status->kind == PathStatus::Kind::link) return std::unexpected(FileError{FileError::Kind::isLink, 0, "The file " + path.string() + " is a link; it was left unchanged."});
        if (status->kind != PathStatus::Kind::regular) return std::unexpected(FileError{FileError::Kind::notRegular, 0, "The file " + path.string() + " is not a regular file; it was left unchanged."});
    }
    const auto dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // O_PATH: the folder needs search and write permission only, as a path-based write would.
    UniqueFD folder(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return std::unexpected(errnoError(errno, path, "written"));
    auto written = writeFileAtomicallyAt(folder.get(), path.filename().string(), bytes, options);
    if (!written) return std::unexpected(errnoError(written.error().errnoValue != 0 ? written.error().errnoValue : EIO, path, "written"));
    return {};
}

}  // namespace vazadar
