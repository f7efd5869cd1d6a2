#pragma once
// Reads Antigravity's conversation summaries database strictly read-only while the app keeps
// writing it: the live top-level conversations (cached by file revision, unchanged rows not
// parsed again) and one conversation by id. Copies share one cache.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Sources/Antigravity/AntigravityConversation.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityResultCache.hpp"

namespace vazadar {

class AntigravityStore {
public:
    struct FileInfo {
        std::string revision;
        int64_t dev = 0;
        uint64_t ino = 0;
        int64_t mainSize = 0;
        bool hasWal = false;
    };

    static constexpr int maxRows = 128;

    AntigravityStore(std::filesystem::path root, std::shared_ptr<AntigravityResultCache> cache, std::function<Date()> now,
                     double idleBlobRefreshInterval);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path databasePath() const { return root_ / "conversation_summaries.db"; }

    // At most 128, not fully idle first then newest; nothing when the database cannot be read.
    std::optional<std::vector<AntigravityConversation>> readConversations() const;
    // The one top-level conversation with that id, without the cache.
    std::optional<AntigravityConversation> conversation(const std::string& id) const;

    static std::optional<FileInfo> fileInfo(const std::filesystem::path& database);

private:
    std::filesystem::path root_;
    std::shared_ptr<AntigravityResultCache> cache_;
    std::function<Date()> now_;
    double idleBlobRefreshInterval_;
};

}  // namespace vazadar
