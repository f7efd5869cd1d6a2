#pragma once
// The core script's only way into the file system: status, resolution and free space of a
// path, bounded text ranges and directory listings (whole or through cursors). Reads and
// listings walk the path with OpenedPath and never follow a link. Not thread-safe: only the
// core queue uses it.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Files/DirectoryStream.hpp"
#include "VazadarServiceHost/Files/FileAccessHooks.hpp"
#include "VazadarServiceHost/Files/FileHostError.hpp"
#include "VazadarServiceHost/Files/FileStat.hpp"
#include "VazadarServiceHost/Files/OpenedPath.hpp"
#include "VazadarServiceHost/Files/ReadTextOutcome.hpp"
#include "VazadarServiceHost/Files/StatSourcing.hpp"

namespace vazadar {

class FileHost {
public:
    static constexpr int64_t readTextRangeMaxBytes = 10 * 1024 * 1024;
    static constexpr size_t maxOpenCursors = 8;
    static constexpr int64_t maxBatchEntries = 64;

    explicit FileHost(std::shared_ptr<StatSourcing> statSource);
    // Closes every open cursor, the newest first.
    ~FileHost();
    FileHost(const FileHost&) = delete;
    FileHost& operator=(const FileHost&) = delete;

    void setHooks(FileAccessHooks hooks) { hooks_ = std::move(hooks); }

    // The path's own status (a final link is not followed); nothing when it does not exist.
    std::expected<std::optional<FileStat>, FileHostError> lstat(const std::string& path);
    // The resolved absolute path; nothing when it or a component does not exist.
    std::expected<std::optional<std::string>, FileHostError> realpath(const std::string& path);
    std::expected<int64_t, FileHostError> freeBytes(const std::string& path);

    // At most maxBytes of the file from offset, as UTF-8 text. Never fails: refusals are
    // error words.
    ReadTextOutcome readTextRange(const std::string& path, int64_t offset, int64_t maxBytes);
    // Valid UTF-8 as text; before the end of the file an incomplete last character is left
    // for the next range.
    static ReadTextOutcome decodeRangeText(std::string bytes, bool eof);

    // Every entry of the directory except "." and "..", in directory order.
    std::expected<std::vector<DirEntry>, FileHostError> listDir(const std::string& path);
    // A cursor over the directory: ids count from 1 and are never reused.
    std::expected<int64_t, FileHostError> listDirOpen(const std::string& path);
    struct Batch {
        std::vector<DirEntry> entries;
        bool done = false;
    };
    // The next at most maxEntries (1 to 64) reads of the cursor; a failing or final batch
    // closes it.
    std::expected<Batch, FileHostError> listDirNext(int64_t cursor, int64_t maxEntries);
    // Closes the cursor; an id without one does nothing.
    void listDirClose(int64_t cursor);

private:
    struct DirectoryCursor {
        std::string path;
        OpenedPath access;
        DirectoryStream directory;
    };
    enum class ReadEnd { more, exhausted };

    std::expected<DirectoryCursor, FileHostError> openCursor(const std::string& path);
    // Reads up to `limit` entries (every read counts, also skipped ones) into `out`; errno
    // on a failed read or status.
    std::expected<ReadEnd, int> readEntries(DirectoryCursor& cursor, int64_t limit, std::vector<DirEntry>& out);
    static void closeCursor(DirectoryCursor& cursor);

    std::shared_ptr<StatSourcing> statSource_;
    FileAccessHooks hooks_;
    std::map<int64_t, DirectoryCursor> directoryCursors_;
    int64_t nextDirectoryCursor_ = 0;
};

}  // namespace vazadar
