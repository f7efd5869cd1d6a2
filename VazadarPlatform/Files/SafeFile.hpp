#pragma once
// Careful file reads and atomic writes.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vazadar {

struct FileError {
    enum class Kind { notFound, notRegular, isLink, wrongOwner, tooLarge, permission, io };
    Kind kind = Kind::io;
    int errnoValue = 0;
    std::string message;  // a whole sentence
};

struct ReadOptions {
    size_t maxBytes = 16 * 1024 * 1024;
    bool requireOwner = false;  // refuse a file owned by another user
};

// Opens no-follow and non-blocking, checks it is a regular file (so a FIFO never blocks)
// within the size limit, then reads it whole.
std::expected<std::string, FileError> readRegularFile(const std::filesystem::path& path, ReadOptions options = {});

// At most `count` bytes from the start of a regular file the user chose (links followed,
// non-blocking, so a FIFO never blocks); a larger file is cut at `count`, never read whole.
std::expected<std::string, FileError> readRegularFileHead(const std::filesystem::path& path, size_t count);

struct WriteOptions {
    mode_t mode = 0600;
    bool fsync = true;
    // False: the write fails with EEXIST when the target already exists (rename without
    // replacing), so a new file appears whole or not at all.
    bool replaceExisting = true;
    // The temp file's name in the folder; empty for "." + name + "." + pid + "." + number + ".tmp".
    std::string temporaryName = {};
};

// Temp file in the same folder, write, fchmod, fsync, rename. Refuses to replace a link or a
// non-regular file.
std::expected<void, FileError> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, WriteOptions options = {});

// Why an atomic write in a folder failed, for callers that word their own errors.
struct AtomicWriteError {
    // The call that failed: open of the temp file, fchmod, write, fsync, close, rename.
    enum class Step { create, changeMode, write, sync, close, rename };
    Step step = Step::create;
    int errnoValue = 0;  // 0 when a write made no progress
    std::string temporaryName;

    bool creatingTemporary() const { return step == Step::create; }
};

// The same inside the open folder `folder`: the temp file is created beside `name` with
// openat (exclusively, never through a link) and moved over it with renameat, then the
// folder is synced. The caller checks what
// `name` is now; nothing of the temp file is left on failure.
std::expected<void, AtomicWriteError> writeFileAtomicallyAt(int folder, const std::string& name, std::string_view bytes,
                                                            WriteOptions options = {});

// Removes what interrupted atomic writes of `name` (of any name when empty) left in the open
// folder `folder`: only temp names of the form above whose writer process is gone, and only
// regular files owned by us. Returns how many were removed.
size_t removeStaleTemporaryFiles(int folder, const std::string& name = {});

}  // namespace vazadar
