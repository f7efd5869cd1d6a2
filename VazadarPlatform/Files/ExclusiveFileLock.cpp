#include "VazadarPlatform/Files/ExclusiveFileLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace vazadar {

std::expected<ExclusiveFileLock, ExclusiveFileLock::Failure> ExclusiveFileLock::acquire(int folder, const std::string& name, uint32_t mode) {
    UniqueFD fd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (!fd) return std::unexpected(Failure{Failure::Step::open, errno});
    (void)::fchmod(fd.get(), static_cast<mode_t>(mode));
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return std::unexpected(Failure{Failure::Step::lock, errno});
    }
    return ExclusiveFileLock(std::move(fd));
}

ExclusiveFileLock::~ExclusiveFileLock() {
    if (fd_) (void)::flock(fd_.get(), LOCK_UN);
}

}  // namespace vazadar
