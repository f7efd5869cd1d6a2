#include "VazadarPlatform/Files/FileCopy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

std::expected<void, int> copyRegularFileExclusive(const std::filesystem::path& source, const std::filesystem::path& destination) {
    UniqueFD in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!in) return std::unexpected(errno);
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) return std::unexpected(errno);
    if (!S_ISREG(info.st_mode)) return std::unexpected(EINVAL);
    UniqueFD out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return std::unexpected(errno);
    auto fail = [&](int error) -> std::expected<void, int> {
        out.reset();
        ::unlink(destination.c_str());
        return std::unexpected(error);
    };
    while (true) {
        const ssize_t copied = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
        if (copied < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (copied == 0) break;
    }
    if (::fchmod(out.get(), info.st_mode & 07777) != 0) return fail(errno);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(out.get(), times) != 0) return fail(errno);
    if (::fsync(out.get()) != 0) return fail(errno);
    return {};
}

}  // namespace vazadar
