#include "VazadarContracts/Settings/FileSecretStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::string errorText(int e) { return std::strerror(e); }

std::string modeText(mode_t mode) { return fmt::format("{:04o}", static_cast<unsigned>(mode & 07777)); }

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

void syncDirectory(int dirfd) { (void)::fsync(dirfd); }

}  // namespace

std::string FileSecretStoreError::description() const {
    switch (kind) {
        case Kind::insecure: return "Refusing to read secret: " + detail;
        case Kind::corrupt:
        case Kind::io: return detail;
        case Kind::invalidName: return "Invalid secret name";
    }
    return detail;
}

FileSecretStore::FileSecretStore() : directory_(AppPaths::applicationSupport() / "secrets") {}
FileSecretStore::FileSecretStore(fs::path directory) : directory_(std::move(directory)) {}

bool FileSecretStore::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!alnum(name[0])) return false;
    for (char c : name.substr(1))
        if (!(alnum(c) || c == '.' || c == '_' || c == '-')) return false;
    return name.find("..") == std::string_view::npos;
}

std::expected<std::string, FileSecretStoreError> FileSecretStore::fileURL(std::string_view name) const {
    if (!isValidName(name)) return std::unexpected(FileSecretStoreError::invalidName());
    return (directory_ / (std::string(name) + ".json")).string();
}

bool FileSecretStore::exists(std::string_view name) const {
    auto path = fileURL(name);
    if (!path) return false;
    struct stat st {};
    return ::lstat(path->c_str(), &st) == 0;
}

std::expected<std::optional<std::string>, FileSecretStoreError> FileSecretStore::read(std::string_view name) const {
    auto pathResult = fileURL(name);
    if (!pathResult) return std::unexpected(pathResult.error());
    const std::string& path = *pathResult;
    const std::string folder = directory_.string();
    const std::string fileName = std::string(name) + ".json";

    std::lock_guard lock(mutex_);

    // The folder: opened without following a link, then checked through the descriptor.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) {
        const int e = errno;
        if (e == ENOENT) return std::optional<std::string>{};
        struct stat lst {};
        if (e == ELOOP || (e == ENOTDIR && ::lstat(folder.c_str(), &lst) == 0 && !S_ISDIR(lst.st_mode)))
            return std::unexpected(FileSecretStoreError::insecure(folder + " is not a directory"));
        return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(e)));
    }
    struct stat dst {};
    if (::fstat(dir.fd, &dst) != 0) return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(errno)));
    if (!S_ISDIR(dst.st_mode)) return std::unexpected(FileSecretStoreError::insecure(folder + " is not a directory"));
    if (dst.st_uid != ::geteuid()) return std::unexpected(FileSecretStoreError::insecure(folder + " is not owned by this user"));
    if ((dst.st_mode & 07777) != 0700)
        return std::unexpected(FileSecretStoreError::insecure(folder + " has mode " + modeText(dst.st_mode) + ", expected 0700"));

    // The file: never through a link, never blocking on a FIFO.
    Fd file(::openat(dir.fd, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0) {
        const int e = errno;
        if (e == ENOENT) return std::optional<std::string>{};
        if (e == ELOOP) return std::unexpected(FileSecretStoreError::insecure(path + " is a symbolic link"));
        return std::unexpected(FileSecretStoreError::io("open " + path + ": " + errorText(e)));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return std::unexpected(FileSecretStoreError::io("stat " + path + ": " + errorText(errno)));
    if (!S_ISREG(st.st_mode)) return std::unexpected(FileSecretStoreError::insecure(path + " is not a regular file"));
    if (st.st_uid != ::geteuid()) return std::unexpected(FileSecretStoreError::insecure(path + " is not owned by this user"));
    if ((st.st_mode & 07777) != 0600)
        return std::unexpected(FileSecretStoreError::insecure(path + " has mode " + modeText(st.st_mode) + ", expected 0600"));
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maximumFileBytes)
        return std::unexpected(FileSecretStoreError::corrupt(path + " is too large"));

    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(FileSecretStoreError::io("read " + path + ": " + errorText(errno)));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got != bytes.size()) return std::unexpected(FileSecretStoreError::io("read " + path + ": short read"));

    const auto notSecret = FileSecretStoreError::corrupt(path + " is not a secret file");
    auto tree = parseJSON(bytes);
    if (!tree || !tree->is_object()) return std::unexpected(notSecret);
    JSONIn in(*tree);
    auto version = in.decode<int64_t>("v");
    auto value = in.decode<std::string>("value");
    if (!version || !value) return std::unexpected(notSecret);
    if (*version != 1) return std::unexpected(FileSecretStoreError::corrupt(path + " has unsupported version " + std::to_string(*version)));
    auto decoded = base64Decode(*value);
    if (!decoded) return std::unexpected(notSecret);
    return std::optional<std::string>(std::move(*decoded));
}

std::expected<int, FileSecretStoreError> FileSecretStore::openEnsuredDirectory() const {
    const std::string folder = directory_.string();
    const fs::path parent = directory_.parent_path();
    std::error_code ec;
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return std::unexpected(FileSecretStoreError::io("create " + parent.string() + ": " + ec.message()));
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(FileSecretStoreError::io("create " + folder + ": " + errorText(errno)));

    const auto notOurs = FileSecretStoreError::insecure(folder + " is not a directory owned by this user");
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) {
        const int e = errno;
        if (e == ELOOP || e == ENOTDIR) return std::unexpected(notOurs);
        return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(e)));
    }
    struct stat st {};
    if (::fstat(dir.fd, &st) != 0) return std::unexpected(FileSecretStoreError::io("stat " + folder + ": " + errorText(errno)));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return std::unexpected(notOurs);
    if ((st.st_mode & 07777) != 0700 && ::fchmod(dir.fd, 0700) != 0)
        return std::unexpected(FileSecretStoreError::io("chmod " + folder + ": " + errorText(errno)));
    const int fd = dir.fd;
    dir.fd = -1;
    return fd;
}

std::expected<void, FileSecretStoreError> FileSecretStore::ensureDirectory() const {
    auto dir = openEnsuredDirectory();
    if (!dir) return std::unexpected(dir.error());
    ::close(*dir);
    return {};
}

std::expected<void, FileSecretStoreError> FileSecretStore::write(std::string_view bytes, std::string_view name) const {
    auto pathResult = fileURL(name);
    if (!pathResult) return std::unexpected(pathResult.error());
    const std::string& path = *pathResult;
    const std::string fileName = std::string(name) + ".json";
    auto document = encodeJSON(JSON{{"v", 1}, {"value", base64Encode(bytes)}});
    if (!document) return std::unexpected(FileSecretStoreError::io("write " + path + ": " + document.error().description));

    std::lock_guard lock(mutex_);
    auto dirResult = openEnsuredDirectory();
    if (!dirResult) return std::unexpected(dirResult.error());
    Fd dir(*dirResult);

    struct stat st {};
    if (::fstatat(dir.fd, fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return std::unexpected(FileSecretStoreError::insecure(path + " exists and is not a regular file"));

    std::random_device random;
    const std::string tmpName = "." + std::string(name) + "." + std::to_string(::getpid()) + "." +
                                std::to_string(static_cast<uint32_t>(random())) + ".tmp";
    const std::string tmpPath = (directory_ / tmpName).string();
    Fd tmp(::openat(dir.fd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (tmp.fd < 0) return std::unexpected(FileSecretStoreError::io("create " + tmpPath + ": " + errorText(errno)));

    auto fail = [&](const std::string& why) {
        if (tmp.fd >= 0) {
            ::close(tmp.fd);
            tmp.fd = -1;
        }
        ::unlinkat(dir.fd, tmpName.c_str(), 0);
        return std::unexpected(FileSecretStoreError::io("write " + path + ": " + why));
    };
    size_t done = 0;
    while (done < document->size()) {
        const ssize_t n = ::write(tmp.fd, document->data() + done, document->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errorText(errno));
        if (n == 0) return fail("short write");
        done += static_cast<size_t>(n);
    }
    if (::fchmod(tmp.fd, 0600) != 0) return fail(errorText(errno));
    if (::fsync(tmp.fd) != 0) return fail(errorText(errno));
    const int closing = tmp.fd;
    tmp.fd = -1;
    if (::close(closing) != 0) return fail(errorText(errno));
    if (::renameat(dir.fd, tmpName.c_str(), dir.fd, fileName.c_str()) != 0) return fail(errorText(errno));
    syncDirectory(dir.fd);
    return {};
}

std::expected<void, FileSecretStoreError> FileSecretStore::remove(std::string_view name) const {
    auto pathResult = fileURL(name);
    if (!pathResult) return std::unexpected(pathResult.error());
    const std::string& path = *pathResult;
    const std::string fileName = std::string(name) + ".json";

    std::lock_guard lock(mutex_);
    Fd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return {};
        return std::unexpected(FileSecretStoreError::io("remove " + path + ": " + errorText(e)));
    }
    if (::unlinkat(dir.fd, fileName.c_str(), 0) != 0) {
        const int e = errno;
        if (e != ENOENT && e != ENOTDIR) return std::unexpected(FileSecretStoreError::io("remove " + path + ": " + errorText(e)));
    }
    syncDirectory(dir.fd);
    return {};
}

}  // namespace vazadar
