#include "VazadarPlatform/Files/BoundedFileRead.hpp"

#include "VazadarPlatform/Files/RegularFile.hpp"

namespace vazadar {

std::optional<BoundedFile> readBoundedRegularFile(const std::filesystem::path& path, size_t limit) {
    auto file = RegularFile::open(path, true);
    if (!file) return std::nullopt;
    auto bytes = file->readAll(limit);
    if (!bytes) return std::nullopt;
    return BoundedFile{std::move(*bytes), file->revision()};
}

std::optional<FilePrefix> readFilePrefix(const std::filesystem::path& path, size_t limit) {
    auto file = RegularFile::open(path, true);
    if (!file) return std::nullopt;
    auto bytes = file->read(0, limit + 1);
    if (!bytes) return std::nullopt;
    FilePrefix prefix{std::move(*bytes), false};
    if (prefix.bytes.size() > limit) {
        prefix.bytes.resize(limit);
        prefix.truncated = true;
    }
    return prefix;
}

}  // namespace vazadar
