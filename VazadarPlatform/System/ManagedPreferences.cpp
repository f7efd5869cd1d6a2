#include "VazadarPlatform/System/ManagedPreferences.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {
constexpr size_t kMaximumBytes = 1024 * 1024;
std::mutex errorMutex;
}  // namespace

ManagedPreferences::ManagedPreferences() : file_(AppPaths::managedPreferencesFile()) {}
ManagedPreferences::ManagedPreferences(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<JSON> ManagedPreferences::load() const {
    auto refuse = [&](std::string why) -> std::optional<JSON> {
        std::lock_guard lock(errorMutex);
        lastError_ = "The managed preferences " + file_.string() + " " + why + "; nothing is enforced.";
        return std::nullopt;
    };
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            std::lock_guard lock(errorMutex);
            lastError_.clear();
            return std::nullopt;
        }
        return refuse(errno == ELOOP ? "are a link" : "cannot be opened");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse("cannot be examined");
    if (!S_ISREG(st.st_mode)) return refuse("are not a regular file");
    // Only the administrator (or this user, for a development setup) may have written it.
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return refuse("belong to another user");
    if ((st.st_mode & 022) != 0) return refuse("are writable by others");
    if (static_cast<size_t>(st.st_size) > kMaximumBytes) return refuse("are too large");
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    auto tree = parseJSON(bytes);
    if (!tree || !tree->is_object()) return refuse("are not a JSON object");
    std::lock_guard lock(errorMutex);
    lastError_.clear();
    return std::move(*tree);
}

std::optional<JSON> ManagedPreferences::value(std::string_view key) const {
    auto all = load();
    if (!all) return std::nullopt;
    auto it = all->find(std::string(key));
    if (it == all->end() || it->is_null()) return std::nullopt;
    return *it;
}

std::string ManagedPreferences::lastError() const {
    std::lock_guard lock(errorMutex);
    return lastError_;
}

bool ManagedPreferences::isForced(std::string_view key) const { return value(key).has_value(); }

}  // namespace vazadar
