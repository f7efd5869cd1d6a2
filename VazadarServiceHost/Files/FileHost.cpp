#include "VazadarServiceHost/Files/FileHost.hpp"

#include <cerrno>
#include <limits>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"

namespace vazadar {

FileHost::FileHost(std::shared_ptr<StatSourcing> statSource) : statSource_(std::move(statSource)) {}

FileHost::~FileHost() {
    while (!directoryCursors_.empty()) {
        auto last = std::prev(directoryCursors_.end());
        closeCursor(last->second);
        directoryCursors_.erase(last);
    }
}

std::expected<std::optional<FileStat>, FileHostError> FileHost::lstat(const std::string& path) {
    const auto outcome = statSource_->lstat(path);
    switch (outcome.kind) {
    case StatOutcome::Kind::stat: return FileStat::of(outcome.status);
    case StatOutcome::Kind::missing: return std::nullopt;
    case StatOutcome::Kind::failed: break;
    }
    return std::unexpected(FileHostError{FileHostError::Kind::lstatFailed, path, outcome.errnoValue});
}

std::expected<std::optional<std::string>, FileHostError> FileHost::realpath(const std::string& path) {
    auto outcome = statSource_->realpath(path);
    switch (outcome.kind) {
    case PathOutcome::Kind::resolved: return std::move(outcome.path);
    case PathOutcome::Kind::missing: return std::nullopt;
    case PathOutcome::Kind::failed: break;
    }
    return std::unexpected(FileHostError{FileHostError::Kind::realpathFailed, path, outcome.errnoValue});
}

std::expected<int64_t, FileHostError> FileHost::freeBytes(const std::string& path) {
    auto bytes = availableBytes(path.c_str());
    if (!bytes) return std::unexpected(FileHostError{FileHostError::Kind::freeBytesFailed, path, bytes.error()});
    return *bytes;
}

ReadTextOutcome FileHost::readTextRange(const std::string& path, int64_t offset, int64_t maxBytes) {
    if (maxBytes > readTextRangeMaxBytes) return ReadTextOutcome::failed(ReadTextError::tooLarge);
    if (maxBytes < 0 || offset < 0 || path.find('\0') != std::string::npos)
        return ReadTextOutcome::failed(ReadTextError::unreadable);
    // A dataless file is refused before it is opened.
    const auto followed = statSource_->stat(path);
    if (followed.kind != StatOutcome::Kind::stat || (followed.status.flags & kDatalessFlag) != 0)
        return ReadTextOutcome::failed(ReadTextError::unreadable);
    auto opened = OpenedPath::open(path, false, hooks_);
    if (!opened) return ReadTextOutcome::failed(ReadTextError::unreadable);
    const RegularFile& file = opened->file();
    if (hooks_.afterReadCheck) hooks_.afterReadCheck(file.descriptor());
    if (!opened->verify()) return ReadTextOutcome::failed(ReadTextError::unreadable);
    const int64_t size = file.revision().size;
    const int64_t length = std::min(size - offset, maxBytes);
    if (length < 1) return ReadTextOutcome::ofText({}, offset >= size);
    std::string bytes(static_cast<size_t>(length), '\0');
    auto read = file.readInto(static_cast<uint64_t>(offset), bytes.data(), bytes.size());
    if (!read) return ReadTextOutcome::failed(ReadTextError::unreadable);
    bytes.resize(*read);
    const bool eof = offset + static_cast<int64_t>(*read) >= size;
    return decodeRangeText(std::move(bytes), eof);
}

ReadTextOutcome FileHost::decodeRangeText(std::string bytes, bool eof) {
    if (unicode::isValidUTF8(bytes)) return ReadTextOutcome::ofText(std::move(bytes), eof);
    if (eof) return ReadTextOutcome::failed(ReadTextError::notUtf8);
    // A lead byte followed by fewer continuation bytes than it announces, at most three bytes.
    size_t continuations = 0;
    while (continuations < 2 && continuations < bytes.size() &&
           (static_cast<unsigned char>(bytes[bytes.size() - 1 - continuations]) & 0xC0) == 0x80)
        ++continuations;
    if (continuations == bytes.size()) return ReadTextOutcome::failed(ReadTextError::notUtf8);
    const auto lead = static_cast<unsigned char>(bytes[bytes.size() - 1 - continuations]);
    size_t announced = 0;
    if ((lead & 0xE0) == 0xC0) announced = 2;
    else if ((lead & 0xF0) == 0xE0) announced = 3;
    else if ((lead & 0xF8) == 0xF0) announced = 4;
    if (announced == 0 || continuations + 1 >= announced) return ReadTextOutcome::failed(ReadTextError::notUtf8);
    bytes.resize(bytes.size() - continuations - 1);
    if (!unicode::isValidUTF8(bytes)) return ReadTextOutcome::failed(ReadTextError::notUtf8);
    return ReadTextOutcome::ofText(std::move(bytes), false);
}

std::expected<FileHost::DirectoryCursor, FileHostError> FileHost::openCursor(const std::string& path) {
    auto failed = [&](int error) {
        return std::unexpected(FileHostError{FileHostError::Kind::listDirFailed, path, error});
    };
    auto opened = OpenedPath::open(path, true, hooks_);
    if (!opened) return failed(opened.error());
    auto stream = DirectoryStream::openDuplicate(opened->directoryDescriptor());
    if (!stream) return failed(stream.error());
    return DirectoryCursor{path, std::move(*opened), std::move(*stream)};
}

std::expected<FileHost::ReadEnd, int> FileHost::readEntries(DirectoryCursor& cursor, int64_t limit,
                                                            std::vector<DirEntry>& out) {
    for (int64_t reads = 0; reads < limit; ++reads) {
        if (hooks_.listReadError) {
            if (auto injected = hooks_.listReadError()) {
                if (*injected == 0) return ReadEnd::exhausted;
                return std::unexpected(*injected);
            }
        }
        auto next = cursor.directory.next();
        if (!next) return std::unexpected(next.error());
        if (!*next) return ReadEnd::exhausted;
        const std::string& name = **next;
        if (name == "." || name == "..") continue;
        if (hooks_.beforeListEntry) hooks_.beforeListEntry(name);
        std::optional<int32_t> statError;
        if (hooks_.entryStatError) statError = hooks_.entryStatError(name);
        if (!statError) {
            auto status = EntryStatus::ofEntry(cursor.access.directoryDescriptor(), name);
            if (status) {
                out.push_back(DirEntry{name, FileStat::of(RawStat::of(*status))});
                continue;
            }
            statError = status.error();
        }
        if (*statError == ENOENT) continue;  // gone since it was read
        return std::unexpected(*statError);
    }
    return ReadEnd::more;
}

void FileHost::closeCursor(DirectoryCursor& cursor) {
    cursor.directory.close();
    cursor.access.close();
}

std::expected<std::vector<DirEntry>, FileHostError> FileHost::listDir(const std::string& path) {
    auto cursor = openCursor(path);
    if (!cursor) return std::unexpected(cursor.error());
    std::vector<DirEntry> entries;
    auto read = readEntries(*cursor, std::numeric_limits<int64_t>::max(), entries);
    auto failed = [&](int error) {
        closeCursor(*cursor);
        return std::unexpected(FileHostError{FileHostError::Kind::listDirFailed, path, error});
    };
    if (!read) return failed(read.error());
    if (!cursor->access.verify()) return failed(ESTALE);
    closeCursor(*cursor);
    return entries;
}

std::expected<int64_t, FileHostError> FileHost::listDirOpen(const std::string& path) {
    if (directoryCursors_.size() >= maxOpenCursors)
        return std::unexpected(FileHostError{FileHostError::Kind::listDirFailed, path, EMFILE});
    auto cursor = openCursor(path);
    if (!cursor) return std::unexpected(cursor.error());
    const int64_t id = ++nextDirectoryCursor_;
    directoryCursors_.emplace(id, std::move(*cursor));
    return id;
}

std::expected<FileHost::Batch, FileHostError> FileHost::listDirNext(int64_t id, int64_t maxEntries) {
    auto found = directoryCursors_.find(id);
    if (found == directoryCursors_.end() || maxEntries < 1 || maxEntries > maxBatchEntries)
        return std::unexpected(FileHostError{FileHostError::Kind::listDirFailed, "directory cursor", EINVAL});
    DirectoryCursor& cursor = found->second;
    auto failed = [&](int error) {
        FileHostError failure{FileHostError::Kind::listDirFailed, cursor.path, error};
        closeCursor(cursor);
        directoryCursors_.erase(found);
        return std::unexpected(std::move(failure));
    };
    if (!cursor.access.verify()) return failed(ESTALE);
    Batch batch;
    auto read = readEntries(cursor, maxEntries, batch.entries);
    if (!read) return failed(read.error());
    if (!cursor.access.verify()) return failed(ESTALE);
    batch.done = *read == ReadEnd::exhausted;
    if (batch.done) {
        closeCursor(cursor);
        directoryCursors_.erase(found);
    }
    return batch;
}

void FileHost::listDirClose(int64_t id) {
    auto found = directoryCursors_.find(id);
    if (found == directoryCursors_.end()) return;
    closeCursor(found->second);
    directoryCursors_.erase(found);
}

}  // namespace vazadar
