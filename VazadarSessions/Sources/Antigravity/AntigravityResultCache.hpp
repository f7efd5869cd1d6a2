#pragma once
// What successive list reads of one Antigravity summaries database share: the last result
// with its file revision, the outcome of every row by its complete key, and memoised
// workspace verdicts. Every field is guarded by `lock`; no file, SQL or blob work runs under it.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversation.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityWorkspaceResult.hpp"

namespace vazadar {

class AntigravityResultCache {
public:
    struct RowKey {
        int64_t rowID = 0;
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> status;
        std::optional<std::string> modified;
        std::optional<std::string> userInput;
        std::optional<std::string> workspaces;
        int32_t notFullyIdle = 0;
        std::optional<std::string> appRoot;
        std::optional<int64_t> stepCount;
        std::optional<int64_t> lastUserInputStepIndex;
        int64_t summaryLength = -1;

        bool operator==(const RowKey&) const = default;
    };
    struct RowKeyHash {
        size_t operator()(const RowKey& key) const;
    };

    struct ParsedScalars {
        std::string id;
        std::string title;
        std::optional<std::string> cwd;
        std::string status;
        Date updatedAt = Date::distantPast();
        std::optional<Date> lastUserInputAt;
        bool notFullyIdle = false;
        std::optional<int64_t> stepCount;
        std::optional<int64_t> lastUserInputStepIndex;
    };

    struct CachedRow {
        std::optional<AntigravityConversation> conversation;  // absent: the row was rejected
        std::optional<ParsedScalars> parsedScalars;
        Date blobCheckedAt;
    };

    using Rows = std::unordered_map<RowKey, CachedRow, RowKeyHash>;
    using Workspaces = std::unordered_map<std::string, AntigravityWorkspaceResult>;

    static constexpr size_t maxWorkspaces = 256;

    // The cached list for this revision, unless the idle revalidation time has come.
    std::optional<std::vector<AntigravityConversation>> cachedResult(const std::string& revision, Date now);
    // Checks the file identity, drops the rows when the file was replaced (or, without WAL,
    // shrank), records the identity and hands back the rows and workspaces.
    std::pair<Rows, Workspaces> prepare(int64_t dev, uint64_t ino, int64_t mainSize, bool hasWal);
    // Stores the outcome of a read; without a revision the result is not kept.
    void store(Rows rows, Workspaces workspaces, std::optional<Date> revalidateAt, const std::optional<std::string>& revision,
               const std::vector<AntigravityConversation>& result);

private:
    std::mutex lock_;
    std::optional<std::string> revision_;
    std::optional<std::pair<int64_t, uint64_t>> fileIdentity_;
    int64_t mainSize_ = 0;
    std::optional<std::vector<AntigravityConversation>> result_;
    Rows rows_;
    Workspaces workspaces_;
    std::optional<Date> nextIdleBlobRevalidationAt_;
};

}  // namespace vazadar
