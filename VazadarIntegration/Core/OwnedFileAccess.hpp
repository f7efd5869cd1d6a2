#pragma once
// File steps of the status-hook integrations (and ZCode's reads): every component below the
// home or support folder examined without following links and owned by us, reads bounded
// to regular owned files of at most 1 MiB, support files written atomically with a mode.
// Errors are whole sentences naming the integration.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Files/FileRevision.hpp"

namespace vazadar {

class OwnedFileAccess {
public:
    static constexpr size_t maximumBytes = 1024 * 1024;

    struct Read {
        std::string bytes;
        FileRevision revision;  // of the descriptor that was read
    };

    // `subject` starts the messages: "Antigravity" gives "Antigravity integration path is …".
    OwnedFileAccess(std::filesystem::path home, std::filesystem::path supportDirectory, std::string subject);

    std::expected<void, std::string> checkPath(const std::filesystem::path& path) const;
    // Nothing when the file does not exist.
    std::expected<std::optional<Read>, std::string> readBounded(const std::filesystem::path& path) const;
    std::expected<std::optional<std::string>, std::string> readBoundedBytes(const std::filesystem::path& path) const;
    // Parent folders made 0700, the file replaced atomically (synced) and given `mode`.
    std::expected<void, std::string> writeOwned(const std::filesystem::path& path, std::string_view bytes, unsigned mode) const;
    // Makes the missing folders of `folder` asking for 0700, checking the path first and after.
    std::expected<void, std::string> makeFolders(const std::filesystem::path& folder) const;

    std::string notBoundedMessage() const;

private:
    std::filesystem::path home_, supportDirectory_;
    std::string subject_;
};

// The system's description of errno `code`.
std::string describeErrno(int code);

}  // namespace vazadar
