#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"

#include "VazadarPlatform/Files/PathStatus.hpp"

namespace vazadar {

namespace {

Date dateOf(int64_t seconds, int64_t nanoseconds) {
    return Date::fromUnix(static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9);
}

RegularFileAttributes attributesOf(const FileRevision& revision) {
    RegularFileAttributes a;
    a.device = revision.device;
    a.fileNumber = revision.inode;
    a.size = revision.size > 0 ? static_cast<uint64_t>(revision.size) : 0;
    a.mode = revision.mode;
    a.modificationDate = dateOf(revision.modifiedSeconds, revision.modifiedNanoseconds);
    a.changeDate = dateOf(revision.changedSeconds, revision.changedNanoseconds);
    return a;
}

}  // namespace

bool isSafePathComponent(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.front() == '.') return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isDirectory(const std::filesystem::path& path) {
    auto status = PathStatus::of(path, false);
    return status && status->kind == PathStatus::Kind::directory;
}

std::optional<RegularFileAttributes> regularFileAttributes(const std::filesystem::path& path) {
    auto revision = FileRevision::read(path, false);
    if (!revision) return std::nullopt;
    return attributesOf(*revision);
}

std::optional<uint64_t> regularFileSize(const std::filesystem::path& path) {
    auto a = regularFileAttributes(path);
    if (!a) return std::nullopt;
    return a->size;
}

std::optional<RegularFileAttributes> ReadHandle::attributes() const {
    auto revision = file_.currentRevision();
    if (!revision) return std::nullopt;
    return attributesOf(*revision);
}

std::optional<uint64_t> ReadHandle::seekToEnd() const { return file_.seekToEnd(); }

std::optional<size_t> ReadHandle::readInto(uint64_t offset, char* buffer, size_t count) const {
    auto n = file_.readInto(offset, buffer, count);
    if (!n) return std::nullopt;
    return *n;
}

std::optional<std::string> ReadHandle::read(uint64_t offset, size_t count) const {
    auto bytes = file_.read(offset, count);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::optional<ReadHandle> openRegularFileForReading(const std::filesystem::path& path) {
    auto file = RegularFile::open(path);
    if (!file) return std::nullopt;
    return ReadHandle(std::move(*file));
}

std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path, uint64_t maxBytes) {
    auto size = regularFileSize(path);
    if (!size || *size > maxBytes) return std::nullopt;
    auto file = RegularFile::open(path);
    if (!file) return std::nullopt;
    // A file that grew past the limit since the size check is refused too.
    auto data = file->readAll(static_cast<size_t>(maxBytes));
    if (!data) return std::nullopt;
    return std::move(*data);
}

}  // namespace vazadar
