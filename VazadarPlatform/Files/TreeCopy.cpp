#include "VazadarPlatform/Files/TreeCopy.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Files/DirectoryStream.hpp"

namespace vazadar {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::expected<void, int> copyFile(int sourceFolder, int destinationFolder, const std::string& name, mode_t mode) {
    UniqueFD in(::openat(sourceFolder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in) return std::unexpected(errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return std::unexpected(errno);
    if (!S_ISREG(st.st_mode)) return std::unexpected(EINVAL);
    UniqueFD out(::openat(destinationFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return std::unexpected(errno);
    off_t remaining = st.st_size;
    while (remaining > 0) {
        const ssize_t moved = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, static_cast<size_t>(remaining), 0);
        if (moved < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (moved == 0) break;
        remaining -= moved;
    }
    if (::fchmod(out.get(), mode & 0777) != 0 || ::fsync(out.get()) != 0) return std::unexpected(errno);
    return {};
}

std::expected<void, int> copyFolder(int source, int destination) {
    auto names = DirectoryStream::names(source);
    if (!names) return std::unexpected(names.error());
    for (const auto& name : *names) {
        struct stat st {};
        if (::fstatat(source, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(errno);
        if (S_ISREG(st.st_mode)) {
            if (auto copied = copyFile(source, destination, name, st.st_mode); !copied) return copied;
        } else if (S_ISDIR(st.st_mode)) {
            if (::mkdirat(destination, name.c_str(), 0700) != 0) return std::unexpected(errno);
            UniqueFD from(::openat(source, name.c_str(), folderFlags));
            UniqueFD to(::openat(destination, name.c_str(), folderFlags));
            if (!from || !to) return std::unexpected(errno);
            if (auto copied = copyFolder(from.get(), to.get()); !copied) return copied;
            if (::fchmod(to.get(), st.st_mode & 0777) != 0 || ::fsync(to.get()) != 0) return std::unexpected(errno);
        } else {
            return std::unexpected(S_ISLNK(st.st_mode) ? ELOOP : EINVAL);
        }
    }
    return {};
}

}  // namespace

std::expected<void, int> copyTree(const std::filesystem::path& source, const std::filesystem::path& destination) {
    UniqueFD from(::open(source.c_str(), folderFlags));
    if (!from) return std::unexpected(errno);
    struct stat st {};
    if (::fstat(from.get(), &st) != 0) return std::unexpected(errno);
    if (::mkdir(destination.c_str(), 0700) != 0) return std::unexpected(errno);
    UniqueFD to(::open(destination.c_str(), folderFlags));
    if (!to) return std::unexpected(errno);
    if (auto copied = copyFolder(from.get(), to.get()); !copied) return copied;
    if (::fchmod(to.get(), st.st_mode & 0777) != 0 || ::fsync(to.get()) != 0) return std::unexpected(errno);
    UniqueFD parent(::open(destination.parent_path().empty() ? "." : destination.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent) ::fsync(parent.get());
    return {};
}

std::expected<uint64_t, int> copyIntoNewFile(int source, int folder, const std::string& name, uint64_t limit) {
    UniqueFD out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return std::unexpected(errno);
    std::vector<char> buffer(1048576);
    uint64_t total = 0;
    while (true) {
        const ssize_t got = ::pread(source, buffer.data(), buffer.size(), static_cast<off_t>(total));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
        if (total > limit) return std::unexpected(EFBIG);
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out.get(), buffer.data() + written, static_cast<size_t>(got - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::unexpected(n < 0 ? errno : EIO);
            written += n;
        }
    }
    if (::fsync(out.get()) != 0) return std::unexpected(errno);
    return total;
}

namespace {

std::expected<void, int> changeFolderPermissions(int folder, uint32_t add, uint32_t remove) {
    auto names = DirectoryStream::names(folder);
    if (!names) return std::unexpected(names.error());
    for (const auto& name : *names) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(errno);
        if (S_ISDIR(st.st_mode)) {
            UniqueFD inner(::openat(folder, name.c_str(), folderFlags));
            if (!inner) return std::unexpected(errno);
            // Writable first, so a folder being locked can still be walked and one being
            // unlocked can be entered.
            if (::fchmod(inner.get(), (((st.st_mode & 07777) | add) & ~remove) | S_IRUSR | S_IXUSR) != 0) return std::unexpected(errno);
            if (auto changed = changeFolderPermissions(inner.get(), add, remove); !changed) return changed;
            if (::fchmod(inner.get(), ((st.st_mode & 07777) | add) & ~remove) != 0) return std::unexpected(errno);
        } else if (S_ISREG(st.st_mode)) {
            if (::fchmodat(folder, name.c_str(), ((st.st_mode & 07777) | add) & ~remove, 0) != 0) return std::unexpected(errno);
        }
    }
    return {};
}

}  // namespace

std::expected<void, int> changeTreePermissions(const std::filesystem::path& root, uint32_t add, uint32_t remove) {
    UniqueFD top(::open(root.c_str(), folderFlags));
    if (!top) return std::unexpected(errno);
    struct stat st {};
    if (::fstat(top.get(), &st) != 0) return std::unexpected(errno);
    if (::fchmod(top.get(), (((st.st_mode & 07777) | add) & ~remove) | S_IRUSR | S_IXUSR) != 0) return std::unexpected(errno);
    if (auto changed = changeFolderPermissions(top.get(), add, remove); !changed) return changed;
    if (::fchmod(top.get(), ((st.st_mode & 07777) | add) & ~remove) != 0) return std::unexpected(errno);
    return {};
}

}  // namespace vazadar
