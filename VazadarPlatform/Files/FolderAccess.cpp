#include "VazadarPlatform/Files/FolderAccess.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace vazadar {

std::expected<UniqueFD, int> openFolder(const std::filesystem::path& path, bool followLinks) {
    UniqueFD fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
    if (!fd) return std::unexpected(errno);
    return fd;
}

std::expected<void, int> makeFolder(const std::filesystem::path& path, uint32_t mode) {
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) return std::unexpected(errno);
    return {};
}

std::expected<void, int> changeMode(int fd, uint32_t mode) {
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return std::unexpected(errno);
    return {};
}

std::expected<void, int> removeEntry(int folder, const std::string& name) {
    if (::unlinkat(folder, name.c_str(), 0) != 0) return std::unexpected(errno);
    return {};
}

void syncFolder(int folder) { (void)::fsync(folder); }

std::vector<std::string> directoryEntryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    auto fd = openFolder(folder, false);
    if (!fd) return names;
    DIR* dir = ::fdopendir(fd->get());
    if (!dir) return names;
    fd->release();  // the DIR stream owns it now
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

}  // namespace vazadar
