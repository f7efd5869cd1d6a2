#include "VazadarSessions/Sources/ClaudeCode/ClaudeDesktopIdentity.hpp"

#include <algorithm>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"
#include "VazadarSessions/Tracker/TrackerSourceHost.hpp"

namespace vazadar {

ClaudeDesktopIdentity::ClaudeDesktopIdentity(std::shared_ptr<SerialQueue> stateQueue, TrackerSourceHost& host, Settings settings)
    : stateQueue_(std::move(stateQueue)), host_(host), settings_(std::move(settings)) {
    if (settings_.desktopSessionsDirectory) continuationReader_.emplace(*settings_.desktopSessionsDirectory);
}

// New sessions get their desktop titles at once; these reads run on the state queue, so they
// are spaced out and the desktop timer catches up on a skipped one.
void ClaudeDesktopIdentity::readOnce() {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!settings_.desktopSessionsDirectory) return;
    double now = settings_.uptime();
    if (now >= lastOneShotRead_ && now - lastOneShotRead_ < oneShotReadSpacing) return;
    lastOneShotRead_ = now;
    DesktopMetadataReader fresh(*settings_.desktopSessionsDirectory);
    meta_ = fresh.readAll();
}

void ClaudeDesktopIdentity::setMetadata(std::vector<DesktopSessionMeta> metas) {
    VAZADAR_DCHECK_ON(stateQueue_);
    meta_ = std::move(metas);
}

bool ClaudeDesktopIdentity::isSuperseded(const SessionKey& key) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return superseded_.contains(key);
}

void ClaudeDesktopIdentity::releaseContinuityPin(const SessionKey& identity) {
    VAZADAR_DCHECK_ON(stateQueue_);
    continuityPinned_.erase(identity);
}

void ClaudeDesktopIdentity::refresh(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto& records = host_.records();
    auto found = records.find(key);
    if (found == records.end()) return;
    SessionRecord& r = found->second;
    if (key.agent == AgentKind::claudeCode && key.host == "local" && settings_.processArguments) {
        std::optional<int32_t> pid = r.pid ? r.pid : r.hookHostPID;
        if (pid && r.helperArgumentsPID != pid) {
            if (auto arguments = settings_.processArguments(*pid)) {
                r.forkParentSessionID = parseClaudeSessionArguments(*arguments);
                r.helperArgumentsPID = pid;
            }
        }
    }
    const DesktopSessionMeta* match = nullptr;
    for (const auto& meta : meta_) {
        bool byFile = r.hostSessionID && meta.fileID == *r.hostSessionID;
        bool byCLI = meta.cliSessionID == std::optional<std::string>(key.id) && (!meta.sshHost.has_value()) == (key.host == "local");
        if (byFile || byCLI) {
            match = &meta;
            break;
        }
    }
    if (!match)
        for (const auto& meta : meta_)
            if (meta.cliSessionID == std::optional<std::string>(key.id)) {
                match = &meta;
                break;
            }
    if (match) {
        if (match->title && r.desktopTitle != match->title) r.desktopTitle = match->title;
        if (r.desktopSessionID != std::optional<std::string>(match->fileID)) r.desktopSessionID = match->fileID;
    }
    adoptContinuation(key);
}

std::optional<std::string> ClaudeDesktopIdentity::sessionFileID(const SessionRecord& r) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    const SessionKey& key = r.key;
    if (key.agent != AgentKind::claudeCode || key.host != "local" || r.forkParentSessionID || r.parentSessionID || r.isBackground)
        return std::nullopt;
    if (r.hostSessionID) {
        const std::string& h = *r.hostSessionID;
        if (!isDesktopLocalSessionID(h)) return std::nullopt;
        for (const auto& meta : meta_)
            if (meta.fileID == h && meta.sshHost) return std::nullopt;
        return h;
    }
    if (r.desktopSessionID) {
        const std::string& d = *r.desktopSessionID;
        for (const auto& meta : meta_)
            if (meta.fileID == d) {
                if (!meta.sshHost && isDesktopLocalSessionID(d)) return d;
                return std::nullopt;
            }
        return std::nullopt;
    }
    const DesktopSessionMeta* only = nullptr;
    int count = 0;
    for (const auto& meta : meta_) {
        if (meta.sshHost || !meta.allSessionIDs().contains(key.id)) continue;
        only = &meta;
        ++count;
    }
    if (count == 1 && isDesktopLocalSessionID(only->fileID)) return only->fileID;
    return std::nullopt;
}

bool ClaudeDesktopIdentity::noteEnding(const SessionKey& key, const SessionRecord* record, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!superseded_.contains(key) && key.host == "local" && settings_.desktopIsRunning() && record && continuationReader_) {
        const auto& published = host_.lastPublished();
        auto shown = std::find_if(published.begin(), published.end(), [&](const SessionSnapshot& s) {
            return s.agent == key.agent && s.host == key.host && s.id == key.id;
        });
        if (shown != published.end()) {
            meta_ = continuationReader_->readAll();
            if (auto fileID = sessionFileID(*record)) {
                for (const auto& meta : meta_) {
                    if (meta.fileID != *fileID || meta.isArchived || !meta.sourceURL) continue;
                    Continuation c{key, *shown, now,
                                   now.addingTimeInterval(meta.supersedes(key.id) ? continuationConfirmed : continuationPending),
                                   *meta.sourceURL};
                    recentlyEnded_[key] = c;
                    continuations_[*fileID] = c;
                    break;
                }
            }
        }
    }
    if (record && record->identityID) continuityPinned_.erase(SessionKey{key.agent, key.host, *record->identityID});
    return std::any_of(continuations_.begin(), continuations_.end(), [&](const auto& entry) { return entry.second.key == key; });
}

void ClaudeDesktopIdentity::sweep(Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (continuations_.empty()) return;
    if (!settings_.desktopIsRunning() || !continuationReader_) {
        continuations_.clear();
        recentlyEnded_.clear();
        return;
    }
    std::vector<std::string> files;
    for (const auto& [f, _] : continuations_) files.push_back(f);
    for (const auto& f : files) {
        Continuation c = continuations_[f];
        auto drop = [&] {
            continuations_.erase(f);
            recentlyEnded_.erase(c.key);
        };
        if (!(now < c.expiresAt)) {
            drop();
            continue;
        }
        auto meta = continuationReader_->read(c.metadataURL);
        if (!meta || meta->isArchived || meta->sshHost) {
            drop();
            continue;
        }
        if (meta->supersedes(c.key.id)) {
            c.expiresAt = c.at.addingTimeInterval(continuationConfirmed);
            continuations_[f] = c;
            recentlyEnded_[c.key] = c;
        }
    }
}

bool ClaudeDesktopIdentity::continuationMatches(const Continuation& c, const std::optional<DesktopSessionMeta>& meta,
                                                const std::string& fileID) const {
    if (!meta || !meta->allSessionIDs().contains(c.key.id)) return false;
    if (!c.snapshot.openURL) return true;
    auto url = desktopContinueURL(fileID);
    return isDesktopLocalSessionID(fileID) && url && c.snapshot.openURL->absoluteString == *url;
}

void ClaudeDesktopIdentity::adoptContinuation(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto& records = host_.records();
    auto found = records.find(key);
    if (found == records.end()) return;
    auto fileID = sessionFileID(found->second);
    if (!fileID) return;
    const std::string f = *fileID;
    Date now = settings_.now();
    sweep(now);
    std::optional<DesktopSessionMeta> meta;
    for (const auto& m : meta_)
        if (m.fileID == f) {
            meta = m;
            break;
        }
    if (meta && meta->cliSessionID && *meta->cliSessionID != key.id) {
        if (!(records[key].hostSessionID == std::optional<std::string>(f) && continuations_.contains(f))) return;
    }
    std::vector<SessionKey> others;
    for (const auto& [k2, r2] : records)
        if (k2 != key && sessionFileID(r2) == std::optional<std::string>(f)) others.push_back(k2);
    for (const auto& k2 : others)
        if (meta && meta->cliSessionID == std::optional<std::string>(key.id) && meta->allSessionIDs().contains(k2.id))
            host_.endSession(k2, now);

    std::optional<Continuation> chosen;
    if (auto c = continuations_.find(f); c != continuations_.end()) chosen = c->second;
    else
        for (const auto& [_, c2] : recentlyEnded_)
            if (continuationMatches(c2, meta, f)) {
                chosen = c2;
                break;
            }
    if (!chosen) return;
    auto record = records.find(key);
    if (record == records.end()) return;
    std::string identity = chosen->snapshot.identityID.value_or(chosen->snapshot.id);
    record->second.identityID = identity;
    record->second.desktopSessionID = f;
    if (chosen->key != key) superseded_.insert(chosen->key);
    recentlyEnded_.erase(chosen->key);
    continuations_.erase(f);
    continuityPinned_.insert(SessionKey{key.agent, key.host, identity});
}

void ClaudeDesktopIdentity::addPlaceholders(std::vector<SessionSnapshot>& snapshots) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    for (const auto& [_, c] : continuations_) {
        SessionSnapshot s = c.snapshot;
        s.activity = SessionActivity::idle;
        s.statusDetail = "restarting session";
        s.pid.reset();
        s.toolLabel.reset();
        s.toolKind.reset();
        s.pendingApproval.reset();
        s.pendingQuestion.reset();
        s.subagents.clear();
        s.subagentCount = 0;
        snapshots.push_back(std::move(s));
    }
}

void ClaudeDesktopIdentity::addContinuityKeys(GridSessionOrder::KeySet& keys) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    keys.insert(continuityPinned_.begin(), continuityPinned_.end());
    for (const auto& [_, c] : continuations_) keys.insert(GridSessionOrder::key(c.snapshot));
}

}  // namespace vazadar
