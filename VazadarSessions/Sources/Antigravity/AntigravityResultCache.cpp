#include "VazadarSessions/Sources/Antigravity/AntigravityResultCache.hpp"

namespace vazadar {

size_t AntigravityResultCache::RowKeyHash::operator()(const RowKey& key) const {
    Hasher h;
    h.combine(key.rowID);
    h.combine(key.id);
    h.combine(key.modified.value_or(""));
    h.combine(key.summaryLength);
    h.combine(key.notFullyIdle);
    h.combine(key.status.value_or(""));
    return h.finalize();
}

std::optional<std::vector<AntigravityConversation>> AntigravityResultCache::cachedResult(const std::string& revision,
                                                                                         Date now) {
    std::lock_guard guard(lock_);
    if (!revision_ || *revision_ != revision || !result_) return std::nullopt;
    if (nextIdleBlobRevalidationAt_ && now >= *nextIdleBlobRevalidationAt_) return std::nullopt;
    return result_;
}

std::pair<AntigravityResultCache::Rows, AntigravityResultCache::Workspaces> AntigravityResultCache::prepare(
    int64_t dev, uint64_t ino, int64_t mainSize, bool hasWal) {
    std::lock_guard guard(lock_);
    bool changed = fileIdentity_ && (fileIdentity_->first != dev || fileIdentity_->second != ino);
    if (!hasWal && fileIdentity_ && mainSize < mainSize_) changed = true;
    if (changed) {
        rows_.clear();
        result_.reset();
        revision_.reset();
        nextIdleBlobRevalidationAt_.reset();
    }
    fileIdentity_ = std::make_pair(dev, ino);
    mainSize_ = mainSize;
    return {rows_, workspaces_};
}

void AntigravityResultCache::store(Rows rows, Workspaces workspaces, std::optional<Date> revalidateAt,
                                   const std::optional<std::string>& revision,
                                   const std::vector<AntigravityConversation>& result) {
    std::lock_guard guard(lock_);
    rows_ = std::move(rows);
    workspaces_ = workspaces.size() > maxWorkspaces ? Workspaces{} : std::move(workspaces);
    nextIdleBlobRevalidationAt_ = revalidateAt;
    if (revision) {
        revision_ = revision;
        result_ = result;
    } else {
        revision_.reset();
        result_.reset();
    }
}

}  // namespace vazadar
