#include "VazadarPlatform/Files/InstanceLockFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vazadar {

namespace {

std::expected<void, std::string> createFolders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> missing;
    for (auto path = folder; !path.empty(); path = path.parent_path()) {
        struct stat status{};
        if (::lstat(path.c_str(), &status) == 0) break;
        missing.push_back(path);
        if (path == path.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return std::unexpected("The folder " + it->string() + " could not be created: " + std::strerror(errno) + ".");
    }
    return {};
}

}  // namespace

std::expected<UniqueFD, InstanceLockError> lockInstanceFile(const std::filesystem::path& folder,
                                                            const std::string& name) {
    using Kind = InstanceLockError::Kind;
    if (auto created = createFolders(folder); !created)
        return std::unexpected(InstanceLockError{Kind::folderNotCreated, created.error()});
    struct stat folderStatus{};
    if (::lstat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode) ||
        folderStatus.st_uid != ::geteuid())
        return std::unexpected(InstanceLockError{Kind::folderNotOwned, {}});

    UniqueFD fd(::open((folder / name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return std::unexpected(InstanceLockError{Kind::cannotOpen, std::strerror(errno)});
    struct stat fileStatus{};
    if (::fstat(fd.get(), &fileStatus) != 0 || !S_ISREG(fileStatus.st_mode) || fileStatus.st_uid != ::geteuid() ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::unexpected(InstanceLockError{Kind::unavailable, {}});
    return fd;
}

}  // namespace vazadar
