#pragma once
// File access for reading Claude Code's folders. No operation follows a symbolic link in
// the last path component and none reports an error: a failure is false or absent.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"

namespace vazadar {

// Not empty, at most 255 UTF-8 bytes, no leading ".", no "/" and no NUL.
bool isSafePathComponent(std::string_view name);

// The item's own type (a link is not resolved) is directory.
bool isDirectory(const std::filesystem::path& path);

struct RegularFileAttributes {
    uint64_t device = 0;
    uint64_t fileNumber = 0;  // inode
    uint64_t size = 0;
    uint32_t mode = 0;  // st_mode: type and permission bits
    Date modificationDate = Date::distantPast();
    Date changeDate = Date::distantPast();

    bool operator==(const RegularFileAttributes&) const = default;
};

// lstat of a regular file; absent for anything else.
std::optional<RegularFileAttributes> regularFileAttributes(const std::filesystem::path& path);
std::optional<uint64_t> regularFileSize(const std::filesystem::path& path);

// An open regular file, closed when released.
class ReadHandle {
public:
    ReadHandle() = default;
    explicit ReadHandle(RegularFile file) : file_(std::move(file)) {}

    int fd() const { return file_.descriptor(); }
    bool isOpen() const { return file_.isOpen(); }
    // Closes now; a close error is ignored.
    void close() { file_.close(); }

    // fstat of the open descriptor (regular files only).
    std::optional<RegularFileAttributes> attributes() const;
    // Seeks to the end; absent on failure.
    std::optional<uint64_t> seekToEnd() const;
    // Reads up to `count` bytes at `offset`, looping over short reads until end of file.
    // Absent when a read fails.
    std::optional<std::string> read(uint64_t offset, size_t count) const;
    // Reads into `buffer`; the number of bytes read, absent on failure.
    std::optional<size_t> readInto(uint64_t offset, char* buffer, size_t count) const;

private:
    RegularFile file_;
};

// Read-only, non-blocking, refusing a link as the last component; the descriptor must be
// a regular file.
std::optional<ReadHandle> openRegularFileForReading(const std::filesystem::path& path);

// Reads a whole regular file of at most `maxBytes` bytes (size checked before reading).
std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace vazadar
