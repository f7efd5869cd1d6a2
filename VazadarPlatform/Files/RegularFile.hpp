#pragma once
// A regular file opened for reading: non-blocking (a FIFO never blocks) and never through a
// link in the last component unless asked; anything but a regular file is refused.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Files/FileRevision.hpp"

namespace vazadar {

class RegularFile {
public:
    // The step that refused the file; errno for open and stat.
    struct OpenError {
        enum class Step { open, stat, notRegular };
        Step step = Step::open;
        int errnoValue = 0;
    };

    RegularFile() = default;

    static std::expected<RegularFile, OpenError> open(const std::filesystem::path& path, bool followLinks = false);
    // `name` inside the open folder `folder`, never through a link.
    static std::expected<RegularFile, OpenError> openAt(int folder, const std::string& name);
    // `relative` below the open folder `folder`, refusing a link, "." or ".." at every step.
    static std::optional<RegularFile> openBeneath(int folder, const std::filesystem::path& relative);

    bool isOpen() const { return fd_.valid(); }
    int descriptor() const { return fd_.get(); }
    // Closes now; a close error is ignored.
    void close() { fd_.reset(); }

    // The fstat taken when it was opened.
    const FileRevision& revision() const { return revision_; }
    uint32_t owner() const { return owner_; }
    // fstat now; nothing when it fails or the descriptor is no longer a regular file.
    std::optional<FileRevision> currentRevision() const;

    std::optional<uint64_t> seekToEnd() const;
    // Up to `count` bytes at `offset`, looping over short reads until end of file; errno on failure.
    std::expected<size_t, int> readInto(uint64_t offset, char* buffer, size_t count) const;
    std::expected<std::string, int> read(uint64_t offset, size_t count) const;
    // The whole file, however it changed since opened; EFBIG when it holds more than `limit` bytes.
    std::expected<std::string, int> readAll(size_t limit) const;

private:
    static std::expected<RegularFile, OpenError> adopt(UniqueFD fd);

    UniqueFD fd_;
    FileRevision revision_;
    uint32_t owner_ = 0;
};

}  // namespace vazadar
