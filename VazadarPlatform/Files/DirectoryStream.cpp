#include "VazadarPlatform/Files/DirectoryStream.hpp"

#include "VazadarPlatform/Files/FolderWalk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vazadar {

std::expected<DirectoryStream, int> DirectoryStream::openDuplicate(int folder) {
    const int duplicate = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) return std::unexpected(errno);
    DIR* dir = ::fdopendir(duplicate);
    if (!dir) {
        const int error = errno;
        ::close(duplicate);
        return std::unexpected(error);
    }
    return DirectoryStream(dir);
}

DirectoryStream::DirectoryStream(DirectoryStream&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

DirectoryStream& DirectoryStream::operator=(DirectoryStream&& other) noexcept {
    if (this != &other) {
        close();
        dir_ = std::exchange(other.dir_, nullptr);
    }
    return *this;
}

DirectoryStream::~DirectoryStream() { close(); }

std::expected<std::optional<std::string>, int> DirectoryStream::next() {
    if (!dir_) return std::unexpected(EBADF);
    errno = 0;
    const dirent* entry = ::readdir(dir_);
    if (!entry) {
        if (errno != 0) return std::unexpected(errno);
        return std::optional<std::string>();
    }
    return std::optional<std::string>(entry->d_name);
}

void DirectoryStream::close() {
    if (dir_) ::closedir(std::exchange(dir_, nullptr));
}

std::expected<std::vector<std::string>, int> DirectoryStream::names(int folder) {
    auto stream = openDuplicate(folder);
    if (!stream) return std::unexpected(stream.error());
    std::vector<std::string> names;
    while (true) {
        auto name = stream->next();
        if (!name) return std::unexpected(name.error());
        if (!*name) return names;
        if (**name != "." && **name != "..") names.push_back(std::move(**name));
    }
}

std::expected<std::vector<std::string>, int> DirectoryStream::names(const std::filesystem::path& path) {
    auto folder = openFolderPath(path);
    if (!folder) return std::unexpected(folder.error());
    return names(folder->get());
}

}  // namespace vazadar
