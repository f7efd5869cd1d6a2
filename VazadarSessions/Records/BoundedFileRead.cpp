#include "VazadarSessions/Records/BoundedFileRead.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vazadar {

std::optional<BoundedFile> readBoundedRegularFile(const std::filesystem::path& path, size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<BoundedFile> result;
    auto revision = SessionFileRevision::read(fd);
    if (revision && revision->size >= 0 && static_cast<uint64_t>(revision->size) <= limit) {
        std::string bytes;
        bytes.resize(static_cast<size_t>(revision->size) + 1);
        size_t used = 0;
        bool ok = true;
        for (;;) {
            if (used == bytes.size()) {
                if (bytes.size() > limit) break;  // grew beyond the limit while reading
                bytes.resize(std::min(limit + 1, bytes.size() * 2 + 4096));
            }
            ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            if (n == 0) break;
            used += static_cast<size_t>(n);
        }
        if (ok && used <= limit) {
            bytes.resize(used);
            result = BoundedFile{std::move(bytes), *revision};
        }
    }
    ::close(fd);
    return result;
}

}  // namespace vazadar
