#pragma once
// Reading, replacing and removing ZCode's config.json so that no edit made meanwhile is lost
// and the previous content is kept as a backup; and the integration's own files.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarIntegration/Core/OwnedFileAccess.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigNode.hpp"

namespace vazadar::ZCodeConfig {

// Device, inode, modification time and mode of the file as last read.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint32_t mode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What one read gave: everything absent when there is no file; no root for blank content.
struct File {
    std::optional<std::string> bytes;
    std::optional<Node> root;
    std::optional<FileIdentity> identity;
};

}  // namespace vazadar::ZCodeConfig

namespace vazadar {

class ZCodeConfigFile {
public:
    // `format` failures are predicates about config.json ("is a symlink"); the others are
    // whole sentences.
    struct Failure {
        bool format = false;
        std::string message;
    };

    static constexpr std::string_view changedMessage =
        "ZCode changed config.json while Vazadar was writing it; nothing was changed, try again";
    static constexpr std::string_view readOnlyMessage = "ZCode config.json is read-only; Vazadar left it unchanged";

    ZCodeConfigFile(std::filesystem::path home, std::filesystem::path supportDirectory);

    std::filesystem::path configPath() const { return home_ / ".zcode/cli/config.json"; }
    std::filesystem::path backupPath() const { return supportDirectory_ / "zcode/config.json.bak"; }

    // Bounded to 1 MiB, owned by us, reached without links, unchanged during the read, parsed
    // and validated.
    std::expected<ZCodeConfig::File, Failure> read() const;
    bool isUnchanged(const ZCodeConfig::File& earlier) const;
    // No write permission bit on the file.
    bool isReadOnly() const;
    // New bytes for config.json, or none to remove it, when it still is what `earlier` read;
    // the replaced content goes to the backup first. Errors are whole sentences.
    std::expected<void, std::string> write(const std::optional<std::string>& bytes, const ZCodeConfig::File& earlier) const;

    // A file of the support folder, rewritten only when its content differs, then given `mode`.
    std::expected<void, std::string> writeOwnFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode) const;
    std::expected<void, std::string> removeIfPresent(const std::filesystem::path& path) const;
    static void removeDirectoryIfEmpty(const std::filesystem::path& folder);
    // A dangling link exists.
    static bool itemExists(const std::filesystem::path& path);

private:
    std::filesystem::path home_, supportDirectory_;
    OwnedFileAccess access_;
};

}  // namespace vazadar
