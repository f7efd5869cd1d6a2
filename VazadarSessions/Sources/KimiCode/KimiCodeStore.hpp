#pragma once
// Reads Kimi Code's own session files under its home folder, which it treats as untrusted:
// every path from the home folder down is made of real folders and files of this user, every
// file is read with a bound and checked again afterwards, and results are cached by revision.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarPlatform/Files/FileRevision.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeSession.hpp"

namespace vazadar {

class KimiCodeStore {
public:
    static constexpr size_t indexLimit = 1024 * 1024;
    static constexpr size_t indexLineLimit = 65536;
    static constexpr size_t stateLimit = 65536;
    static constexpr size_t wireLimit = 2 * 1024 * 1024;
    static constexpr size_t titleLimit = 200;
    static constexpr size_t loggedFailureLimit = 1024;

    struct IndexRecord {
        std::string id;
        std::filesystem::path dir;
        std::optional<std::string> cwd;
        std::optional<std::string> title;
        std::optional<Date> createdAt;
        std::optional<Date> updatedAt;
        bool operator==(const IndexRecord&) const = default;
    };

    struct WorkCounts {
        int64_t decodes = 0;
        int64_t cacheHits = 0;
        int64_t skipLogs = 0;
        int64_t indexParses = 0;
        int64_t stateParses = 0;
        int64_t lstats = 0;
        int64_t sessionHits = 0;
    };

    // Shared by the copies of one store; every field behind `lock`.
    class Cache {
    public:
        WorkCounts counts() const {
            std::lock_guard guard(lock);
            return counts_;
        }

    private:
        friend class KimiCodeStore;
        struct Parsed {
            std::string state;
            std::string wire;
            std::optional<IndexRecord> index;
            KimiCodeSession session;
        };
        mutable std::mutex lock;
        std::map<std::string, std::pair<std::string, std::string>> values;
        std::map<std::string, std::pair<std::string, KimiCodeResponse>> responses;
        std::map<std::string, std::string> loggedFailures;
        std::optional<std::pair<std::string, std::vector<IndexRecord>>> indexRecords;
        std::map<std::string, Parsed> parsed;
        WorkCounts counts_;

        bool shouldLogFailure(const std::string& id, const std::string& key);
    };

    enum class ReadError { unsafe, malformed, changed, posix };
    struct Failure {
        ReadError kind = ReadError::malformed;
        int errnoValue = 0;
        std::string description() const;
    };
    template <typename T>
    using Result = std::expected<T, Failure>;

    struct Loaded {
        std::vector<KimiCodeSession> sessions;
        std::set<std::string> unreadable;
    };

    KimiCodeStore(const std::filesystem::path& root, std::shared_ptr<Cache> cache);

    // The sessions readable now, in index order (or listing order without an index), and the
    // ids whose files failed; nothing when the home folder or the index cannot be trusted.
    std::optional<Loaded> loadSessions() const;

    static bool isValidSessionID(std::string_view id);
    // "dev:ino:size:sec.nsec" of one stat.
    static std::string revisionString(const FileRevision& revision);

    const std::filesystem::path& root() const { return root_; }
    const std::shared_ptr<Cache>& cache() const { return cache_; }

private:
    struct FileBytes {
        std::string data;
        std::string revision;
    };

    std::filesystem::path root_;
    std::shared_ptr<Cache> cache_;

    void countLstat() const;
    Result<void> checkPathChain(const std::filesystem::path& target) const;
    Result<std::optional<std::string>> revision(const std::filesystem::path& file) const;
    Result<std::optional<FileBytes>> readFile(const std::filesystem::path& file, size_t limit, bool tail) const;
    Result<std::optional<std::string>> readStableFile(const std::filesystem::path& file, size_t limit) const;
    Result<std::vector<IndexRecord>> parseIndex(std::string_view bytes) const;
    std::optional<Loaded> scanSessionFolders() const;
    Loaded sessions(const std::vector<IndexRecord>& records) const;
    std::optional<KimiCodeSession> session(const std::string& id, const std::filesystem::path& dir,
                                           const std::optional<IndexRecord>& record,
                                           std::set<std::string>& unreadable) const;
    Result<KimiCodeSession> parseSession(const std::string& id, const std::filesystem::path& dir,
                                         const std::optional<IndexRecord>& record) const;
    Result<KimiCodeResponse> wireResponse(const std::filesystem::path& file, const std::string& sessionID) const;
};

// When a log ends with bookkeeping records after its last event, the earlier of the file's
// time and that event; else the file's time.
Date kimiWireWrittenAt(Date modified, const KimiCodeResponse& response);

}  // namespace vazadar
