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

}  // namespace vazadar
