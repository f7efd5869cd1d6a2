#include "VazadarPlatform/Files/FolderWalk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "VazadarPlatform/Files/DirectoryStream.hpp"

namespace vazadar {

namespace {
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
}

std::expected<UniqueFD, int> openOwnedFolderPath(const std::filesystem::path& path, uint32_t mode) {
    std::vector<std::string> pieces;
    for (const auto& piece : path.lexically_normal()) {
        std::string name = piece.string();
        if (name.empty() || name == "/" || name == ".") continue;
        pieces.push_back(name);
    }
    if (!path.is_absolute() || pieces.empty()) return std::unexpected(EINVAL);
    UniqueFD current(::open("/", folderFlags));
    if (!current) return std::unexpected(errno);
    for (const auto& piece : pieces) {
        if (piece == "..") return std::unexpected(EINVAL);
        if (::mkdirat(current.get(), piece.c_str(), mode) != 0 && errno != EEXIST) return std::unexpected(errno);
        UniqueFD next(::openat(current.get(), piece.c_str(), folderFlags));
        if (!next) return std::unexpected(errno);
        current = std::move(next);
    }
    struct stat st {};
    if (::fstat(current.get(), &st) != 0) return std::unexpected(errno);
    if (st.st_uid != ::geteuid()) return std::unexpected(EPERM);
    if (::fchmod(current.get(), mode) != 0) return std::unexpected(errno);
    return current;
}

std::expected<void, int> makeFolderAt(int folder, const std::string& name, uint32_t mode) {
    if (::mkdirat(folder, name.c_str(), mode) != 0) return std::unexpected(errno);
    return {};
}

std::expected<UniqueFD, int> openFolderPath(const std::filesystem::path& path) { return openFolderAt(AT_FDCWD, path.string()); }

std::expected<UniqueFD, int> openFolderAt(int folder, const std::string& name) {
    UniqueFD fd(::openat(folder, name.c_str(), folderFlags));
    if (!fd) return std::unexpected(errno);
    return fd;
}

std::expected<void, int> writeNewFileAt(int folder, const std::string& name, std::string_view bytes, uint32_t mode) {
    UniqueFD fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) return std::unexpected(errno);
    if (::fchmod(fd.get(), mode) != 0) return std::unexpected(errno);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(errno);
        if (n == 0) return std::unexpected(EIO);
        written += static_cast<size_t>(n);
    }
    if (fd.close() != 0) return std::unexpected(errno);
    return {};
}

std::expected<void, int> removeFolderAt(int folder, const std::string& name) {
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return std::unexpected(errno);
    return {};
}

namespace {

// Empties the open folder `folder`, depth first, never following a link.
std::expected<void, int> emptyFolder(int folder, int depth) {
    if (depth > 256) return std::unexpected(ELOOP);
    auto stream = DirectoryStream::openDuplicate(folder);
    if (!stream) return std::unexpected(stream.error());
    std::vector<std::string> names;
    while (true) {
        auto entry = stream->next();
        if (!entry) return std::unexpected(entry.error());
        if (!*entry) break;
        if (**entry != "." && **entry != "..") names.push_back(std::move(**entry));
    }
    stream->close();
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return std::unexpected(errno);
        }
        if (S_ISDIR(st.st_mode)) {
            auto inner = openFolderAt(folder, name);
            if (!inner) return std::unexpected(inner.error());
            if (auto emptied = emptyFolder(inner->get(), depth + 1); !emptied) return emptied;
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return std::unexpected(errno);
        } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            return std::unexpected(errno);
        }
    }
    return {};
}

}  // namespace

std::expected<void, int> removeFolderTreeBeneath(const std::filesystem::path& root, const std::filesystem::path& relative) {
    std::vector<std::string> pieces;
    for (const auto& piece : relative) {
        const std::string name = piece.string();
        if (name.empty() || name == "." || name == ".." || name == "/") return std::unexpected(EINVAL);
        pieces.push_back(name);
    }
    if (pieces.empty()) return std::unexpected(EINVAL);
    UniqueFD parent(::open(root.c_str(), folderFlags));
    if (!parent) return std::unexpected(errno);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto next = openFolderAt(parent.get(), pieces[i]);
        if (!next) return std::unexpected(next.error());
        parent = std::move(*next);
    }
    auto target = openFolderAt(parent.get(), pieces.back());
    if (!target) return std::unexpected(target.error());
    if (auto emptied = emptyFolder(target->get(), 0); !emptied) return emptied;
    if (::unlinkat(parent.get(), pieces.back().c_str(), AT_REMOVEDIR) != 0) return std::unexpected(errno);
    return {};
}

}  // namespace vazadar
