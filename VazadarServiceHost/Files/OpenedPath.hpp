#pragma once
// An absolute path opened one component at a time from "/" without following a link, so
// the file host never trusts a name twice: `verify` checks that every walked directory is
// still the one bound to its name.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarServiceHost/Files/FileAccessHooks.hpp"

namespace vazadar {

class OpenedPath {
public:
    // Opens `path` as a directory, or as a regular file (non-blocking, so a FIFO never holds
    // the call) when `directory` is false. Refuses with EINVAL a relative path, a NUL byte, a
    // ".." component, and a file path without components; "." and empty components are
    // dropped. A link anywhere fails the open of that component; a directory swapped during
    // the walk fails with ESTALE. Nothing stays open on failure.
    static std::expected<OpenedPath, int> open(const std::string& path, bool directory, const FileAccessHooks& hooks);

    OpenedPath(OpenedPath&&) noexcept = default;
    OpenedPath& operator=(OpenedPath&&) noexcept = default;
    ~OpenedPath() { close(); }

    // Every walked directory (component i looked up in descriptor i, no link followed) is a
    // directory with the device and inode of descriptor i + 1. ESTALE at the first difference.
    std::expected<void, int> verify() const;

    // The last directory opened ("/" for the root itself).
    int directoryDescriptor() const { return descriptors_.back().get(); }
    // The regular file at the end of a file path.
    const RegularFile& file() const { return *file_; }
    // Closes the file, then the directories from the last to "/".
    void close();

private:
    OpenedPath() = default;

    std::vector<UniqueFD> descriptors_;  // "/" first, then one per walked directory
    std::vector<std::string> components_;
    size_t directoryCount_ = 0;
    std::optional<RegularFile> file_;
};

}  // namespace vazadar
