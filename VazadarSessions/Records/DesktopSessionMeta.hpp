#pragma once
// The Claude desktop application's metadata about the Claude Code sessions it hosts:
// <root>/<A>/<B>/local_<id>.json. The desktop app does not exist on Linux, so its folder is
// normally absent; the reader works on any root it is given.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarSessions/Records/SessionFileRevision.hpp"

namespace vazadar {

struct DesktopSessionMeta {
    struct RewindEdge {
        std::string parent;
        std::string child;
        bool operator==(const RewindEdge&) const = default;
    };

    std::string fileID;
    std::optional<std::string> cliSessionID;
    std::optional<std::string> title;
    std::optional<std::string> sshHost;
    std::vector<std::string> priorCLISessionIDs;
    std::vector<RewindEdge> rewindEdges;
    bool isArchived = false;
    std::optional<std::filesystem::path> sourceURL;

    bool operator==(const DesktopSessionMeta&) const = default;

    // Nothing when the bytes are not JSON (or nest too deeply) or not a JSON object.
    static std::optional<DesktopSessionMeta> decode(std::string_view data, std::string fileID);

    // Whether this desktop session has moved on from the command-line session `id`.
    bool supersedes(std::string_view id) const;
    std::set<std::string> allSessionIDs() const;
};

// "local_" followed by 1 to 64 ASCII letters, digits or hyphens.
bool isDesktopLocalSessionID(std::string_view id);
// claude://code/continue?session=<id> for a desktop-local id, else nothing.
std::optional<std::string> desktopContinueURL(const std::optional<std::string>& id);

// Finds and reads the metadata files, re-reading a file only when its revision changed.
// Not locked: each owner serialises its calls.
class DesktopMetadataReader {
public:
    static constexpr size_t maxFileBytes = 4 * 1024 * 1024;

    struct CacheEntry {
        SessionFileRevision revision;
        std::optional<DesktopSessionMeta> meta;
    };

    explicit DesktopMetadataReader(std::filesystem::path root) : root_(std::move(root)) {}

    std::vector<DesktopSessionMeta> readAll();
    std::optional<DesktopSessionMeta> read(const std::filesystem::path& url);

    const std::filesystem::path& root() const { return root_; }
    const std::map<std::filesystem::path, CacheEntry>& cache() const { return cache_; }
    // Number of files actually read (for tests and diagnostics).
    size_t fileReads() const { return fileReads_; }

private:
    std::filesystem::path root_;
    std::map<std::filesystem::path, CacheEntry> cache_;
    size_t fileReads_ = 0;
};

}  // namespace vazadar
