// Rollout discovery, tail tracking and line reading of the Codex source.
#include <cmath>
#include <fmt/format.h>

#include "VazadarPlatform/Files/FileRevision.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutFile.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutLineKey.hpp"
#include "VazadarSessions/Sources/Codex/CodexSessionFiles.hpp"

namespace vazadar {

namespace {

bool isRolloutName(std::string_view name) { return name.starts_with("rollout-") && name.ends_with(".jsonl"); }

std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The thread id a rollout file name carries at bytes 28 to 63.
std::optional<std::string> threadIDFromName(const std::string& name) {
    if (name.size() < 64) return std::nullopt;
    std::string id = name.substr(28, 36);
    if (!isCanonicalLowercaseUUID(id)) return std::nullopt;
    return id;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

}  // namespace

void CodexAppSource::discoverRollouts(Date now) {
    VAZADAR_DCHECK_ON(queue_);
    ++workCounts_.discoveryScans;
    lastDiscoveryUptime_ = options_.uptime();
    auto days = static_cast<int64_t>(std::ceil(options_.recencyWindow / 86400));
    Date cutoff = now.addingTimeInterval(-options_.recencyWindow);
    CivilTime today = CivilTime::of(now, options_.timeZone);
    int64_t base = daysFromCivil(today.year, today.month, today.day);
    for (int64_t i = 0; i <= days; ++i) {
        int64_t year = 0;
        int month = 0, day = 0;
        civilFromDays(base - i, year, month, day);
        std::filesystem::path folder = sessionsDir_ / fmt::format("{:04}/{:02}/{:02}", year, month, day);
        std::error_code error;
        std::filesystem::directory_iterator it(folder, error);
        if (error) continue;
        std::vector<std::string> names;
        for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (error) break;
            names.push_back(it->path().filename().string());
        }
        for (const auto& name : names) {
            if (!isRolloutName(name)) continue;
            std::string path = (folder / name).string();
            if (tails_.contains(path)) continue;
            auto revision = FileRevision::read(path, true);
            if (!revision) continue;
            Date modified = Date::fromUnix(static_cast<double>(revision->modifiedSeconds) +
                                           static_cast<double>(revision->modifiedNanoseconds) / 1e9);
            if (modified < cutoff) continue;
            if (auto known = dormant_.find(path); known != dormant_.end()) {
                if (known->second.inode == revision->inode && known->second.size == static_cast<uint64_t>(revision->size))
                    continue;
            }
            if (auto id = threadIDFromName(name); id && classifyThread(*id).kind == CodexThreadDisposition::Kind::ignored)
                continue;
            readTail(path, now);
        }
    }
}

void CodexAppSource::readTail(const std::string& path, Date now) {
    VAZADAR_DCHECK_ON(queue_);
    pendingNew_.erase(path);
    auto identity = CodexRolloutFile::identity(path);
    if (!identity) {
        vanished(path, now);
        return;
    }
    if (auto found = tails_.find(path); found != tails_.end()) {
        CodexRolloutTail& tail = found->second;
        if (tail.inode == identity->inode && tail.offset <= identity->size) {
            if (tail.offset == identity->size) return;
            if (tail.secondary ||
                (tail.threadID && classifyThread(*tail.threadID).kind == CodexThreadDisposition::Kind::ignored)) {
                tail.offset = identity->size;
                return;
            }
            CodexRolloutTail copy = tail;
            readAppended(path, copy, identity->size, now);
            if (auto again = tails_.find(path); again != tails_.end()) again->second = std::move(copy);
            return;
        }
        // Replaced or truncated: read as a new file.
        if (!tail.secondary && tail.threadID) {
            if (auto state = threads_.find(*tail.threadID); state != threads_.end()) state->second.resetTranscript();
        }
        tails_.erase(found);
    }
    readNewFile(path, identity->inode, identity->size, now);
}

void CodexAppSource::readNewFile(const std::string& path, uint64_t inode, uint64_t size, Date now) {
    dormant_.erase(path);
    auto first = CodexRolloutFile::readFirstLine(path, options_.maxLineBytes);
    if (!first && options_.maxLineBytes != 0 && size < options_.maxLineBytes) {
        if (pendingNew_.size() < pendingNewLimit) pendingNew_.insert(path);
        return;
    }
    std::optional<CodexRolloutRecord> record;
    if (first) record = decodeCodexRolloutLine(*first);
    const auto* meta = record ? std::get_if<CodexRolloutEvents::SessionMeta>(&record->event) : nullptr;
    std::optional<std::string> threadID = meta ? std::optional(meta->meta.id) : threadIDFromName(lastComponent(path));
    if (!threadID) return;
    if (tails_.size() >= options_.maxTrackedFiles && !evictOneTail()) return;
    CodexRolloutTail tail;
    tail.inode = inode;
    tail.offset = size;
    tail.threadID = threadID;
    if (meta) {
        ensureThread(*threadID, now);
        threads_.at(*threadID).applyRolloutRecord(*record, now);
    }
    auto verdict = classifyThread(*threadID);
    if (verdict.kind == CodexThreadDisposition::Kind::ignored) {
        threads_.erase(*threadID);
        tails_[path] = std::move(tail);
        return;
    }
    std::optional<std::string> current;
    for (const auto& [otherPath, other] : tails_)
        if (other.threadID == threadID && !other.secondary) {
            current = otherPath;
            break;
        }
    if (current) {
        if (!shouldTakeOver(path, *current, *threadID)) {
            tail.secondary = true;
            tails_[path] = std::move(tail);
            return;
        }
        for (auto& [otherPath, other] : tails_) {
            if (other.threadID != threadID || other.secondary) continue;
            other.secondary = true;
            auto otherIdentity = CodexRolloutFile::identity(otherPath);
            other.offset = otherIdentity ? otherIdentity->size : 0;
        }
        if (auto state = threads_.find(*threadID); state != threads_.end()) {
            state->second.resetTranscript();
            if (meta) state->second.applyRolloutRecord(*record, now);
        }
    }
    uint64_t minimum = record ? first->size() + 1 : 0;
    tail.offset = CodexRolloutFile::resumeOffset(path, size, minimum);
    readAppended(path, tail, size, now);
    tails_[path] = std::move(tail);
}

void CodexAppSource::vanished(const std::string& path, Date now) {
    auto found = tails_.find(path);
    if (found == tails_.end()) return;
    CodexRolloutTail tail = std::move(found->second);
    tails_.erase(found);
    if (!tail.threadID) return;
    if (!tail.secondary) threads_.erase(*tail.threadID);
    std::vector<std::string> siblings;
    for (auto it = tails_.begin(); it != tails_.end();) {
        if (it->second.threadID == tail.threadID) {
            siblings.push_back(it->first);
            it = tails_.erase(it);
        } else {
            ++it;
        }
    }
    if (!tail.secondary)
        for (const auto& sibling : siblings) readTail(sibling, now);
}

bool CodexAppSource::shouldTakeOver(const std::string& newPath, const std::string& currentPath,
                                    const std::string& threadID) const {
    if (auto row = rows_.find(threadID); row != rows_.end() && row->second.rolloutPath) {
        if (*row->second.rolloutPath == newPath) return true;
        if (*row->second.rolloutPath == currentPath) return false;
    }
    return lastComponent(currentPath) < lastComponent(newPath);
}

bool CodexAppSource::evictOneTail() {
    if (tails_.empty()) return false;
    auto stateOf = [&](const CodexRolloutTail& tail) -> const CodexThreadState* {
        if (!tail.threadID) return nullptr;
        auto found = threads_.find(*tail.threadID);
        return found == threads_.end() ? nullptr : &found->second;
    };
    auto less = [&](const CodexRolloutTail& a, const CodexRolloutTail& b) {
        const CodexThreadState* sa = stateOf(a);
        const CodexThreadState* sb = stateOf(b);
        bool wa = sa && sa->isWorking(), wb = sb && sb->isWorking();
        if (wa != wb) return !wa;
        Date ra = sa ? sa->recency() : Date::distantPast();
        Date rb = sb ? sb->recency() : Date::distantPast();
        return ra < rb;
    };
    auto least = tails_.begin();
    for (auto it = std::next(tails_.begin()); it != tails_.end(); ++it)
        if (less(it->second, least->second)) least = it;
    if (least->second.threadID) threads_.erase(*least->second.threadID);
    tails_.erase(least);
    return true;
}

void CodexAppSource::enqueueChangedPaths(const std::vector<FileEvent>& events) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_) return;
    for (const auto& event : events) {
        // Dropped events, or a new day folder whose first files may predate its watch: scan.
        bool newFolder = (event.flags & FileEventFlag::created) && (event.flags & FileEventFlag::isDirectory);
        if ((event.flags & FileEventFlag::overflow) || newFolder)
            lastDiscoveryUptime_ = -std::numeric_limits<double>::infinity();
        if (isRolloutName(event.path.filename().string())) pendingPaths_.insert(event.path.string());
    }
    if (drainScheduled_) return;
    drainScheduled_ = true;
    post(&CodexAppSource::drainChangedPaths);
}

void CodexAppSource::drainChangedPaths() {
    VAZADAR_DCHECK_ON(queue_);
    drainScheduled_ = false;
    if (!running_) return;
    Date now = options_.now();
    auto paths = std::move(pendingPaths_);
    pendingPaths_.clear();
    if (lastDiscoveryUptime_ == -std::numeric_limits<double>::infinity()) discoverRollouts(now);
    for (const auto& path : paths) readTail(path, now);
    publish();
}

void CodexAppSource::readAppended(const std::string& path, CodexRolloutTail& tail, uint64_t size, Date now) {
    bool more = CodexRolloutFile::readAppended(path, tail, size, options_.maxLineBytes,
                                              [&](std::string_view line) { applyLine(line, tail, now); });
    if (!more) return;
    queue_->async([weak = weak_from_this(), path, now] {
        auto self = weak.lock();
        if (!self) return;
        self->readTail(path, now);
        self->publish();
    });
}

void CodexAppSource::applyLine(std::string_view line, CodexRolloutTail& tail, Date now) {
    if (line.empty() || line.size() > options_.maxLineBytes) return;
    auto record = decodeCodexRolloutLine(line);
    if (!record) return;
    if (!tail.threadID) {
        const auto* meta = std::get_if<CodexRolloutEvents::SessionMeta>(&record->event);
        if (!meta) return;
        tail.threadID = meta->meta.id;
    }
    const std::string& id = *tail.threadID;
    if (classifyThread(id).kind == CodexThreadDisposition::Kind::ignored) return;
    ensureThread(id, now);
    ++workCounts_.processedRecords;
    threads_.at(id).applyRolloutRecord(*record, now);
}

}  // namespace vazadar
