#include "VazadarPlatform/Files/StagedFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

// Random version-4 layout, upper case.
std::string upperUUID() {
    unsigned char b[16] = {};
    secureRandomBytes(b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 0x0F];
    }
    return out;
}

void syncParent(const fs::path& path) {
    if (auto folder = openFolder(path.parent_path(), true)) syncFolder(folder->get());
}

}  // namespace

std::expected<StagedFile, int> StagedFile::create(const fs::path& target, std::string_view bytes, uint32_t mode) {
    const fs::path path = target.parent_path() / ("." + target.filename().string() + "." + upperUUID() + ".tmp");
    UniqueFD fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (!fd) return std::unexpected(errno);
    StagedFile staged(path, target);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(n < 0 ? errno : EIO);
        written += static_cast<size_t>(n);
    }
    if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0 || ::fsync(fd.get()) != 0) return std::unexpected(errno);
    if (fd.close() != 0) return std::unexpected(errno);
    return staged;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), pending_(std::exchange(other.pending_, false)) {}

StagedFile::~StagedFile() { discard(); }

std::expected<void, int> StagedFile::commit() {
    if (!pending_) return std::unexpected(ENOENT);
    if (::rename(path_.c_str(), target_.c_str()) != 0) return std::unexpected(errno);
    pending_ = false;
    syncParent(target_);
    return {};
}

void StagedFile::discard() {
    if (!pending_) return;
    pending_ = false;
    ::unlink(path_.c_str());
}

std::expected<void, int> removeFileSyncingFolder(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(errno);
    syncParent(path);
    return {};
}

}  // namespace vazadar
