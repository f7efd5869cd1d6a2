#include "VazadarPlatform/Files/OwnerOnlyFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vazadar {

std::optional<OwnerOnlyFile> OwnerOnlyFile::create(const std::filesystem::path& path) {
    UniqueFD fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd || ::ftruncate(fd.get(), 0) != 0) return std::nullopt;
    return OwnerOnlyFile(std::move(fd));
}

bool OwnerOnlyFile::makeFolder(const std::filesystem::path& dir) {
    std::filesystem::path current;
    for (const auto& part : dir) {
        current /= part;
        if (current.empty() || current == current.root_path()) continue;
        if (::mkdir(current.c_str(), 0700) == 0) {
            // The process umask may have narrowed the mode of a folder made here.
            UniqueFD made(::open(current.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!made || ::fchmod(made.get(), 0700) != 0) return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    UniqueFD folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return false;
    struct stat st{};
    if (::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid()) return false;
    if (st.st_mode & 0077) {
        if (::fchmod(folder.get(), 0700) != 0) return false;
    }
    return true;
}

bool OwnerOnlyFile::write(std::string_view bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd_.get(), bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace vazadar
