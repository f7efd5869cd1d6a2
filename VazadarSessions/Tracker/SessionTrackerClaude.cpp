// Claude Code record upkeep: restored and scanned subagents, transcript reads after hook
// events, session end with tombstones, and desktop identity with continuations.
#include <algorithm>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentRestoration.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarSessions/Records/SessionFileRevision.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

const std::set<std::string>& transcriptEventNames() {
    static const std::set<std::string> names = {"PreToolUse", "PostToolUse", "PostToolBatch", "Stop", "UserPromptSubmit",
                                                "SessionStart"};
    return names;
}

fs::path withoutExtension(const fs::path& path) {
    fs::path copy = path;
    copy.replace_extension();
    return copy;
}

}  // namespace

// Subagents.

SessionRecord SessionTracker::makeRecord(const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    SessionRecord record(key, now);
    if (key.host != "local" || !env_.claudeConfigDirectory) return record;
    auto restored = ClaudeTranscriptReader::restoreSubagents(key.id, *env_.claudeConfigDirectory, now,
                                                             env_.timings.subagentForgetAfter);
    for (const auto& r : restored) {
        SubagentInfo info;
        Date seen = std::min(now, r.lastSeen);
        info.lastSeen = seen;
        info.startedAt = seen;
        info.agentType = r.agentType;
        info.latestText = r.latestText;
        info.workflowRunID = r.workflowRunID;
        if (r.openTool) {
            OpenTool tool;
            tool.id = r.openToolID.value_or(*r.openTool + "@restored");
            tool.name = *r.openTool;
            tool.label = *r.openTool;
            info.openTools.push_back(std::move(tool));
        }
        bool workflow = r.workflowRunID.has_value();
        if (r.meta) {
            workflow = r.workflowRunID || r.meta->workflowPhase || r.meta->workflowRunID ||
                       r.meta->agentType == std::optional<std::string>(std::string(SubagentInfo::workflowAgentType));
            subagentMetas_[sessionUID(key.agent, key.host, key.id) + "/" + r.id] = *r.meta;
        }
        info.isWorkflow = workflow;
        info.hasRunningEvidence = workflow;
        record.subagents[r.id] = std::move(info);
    }
    return record;
}

std::optional<fs::path> SessionTracker::claudeSessionFolder(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (key.host != "local" || !env_.claudeConfigDirectory) return std::nullopt;
    if (auto found = subagentLifecycleDirectories_.find(key); found != subagentLifecycleDirectories_.end()) return found->second;
    if (auto found = sessionDirectories_.find(key); found != sessionDirectories_.end()) return found->second;
    auto transcript = claudeTranscriptURL(key.id, *env_.claudeConfigDirectory);
    if (!transcript) return std::nullopt;
    fs::path folder = withoutExtension(*transcript);
    subagentLifecycleDirectories_[key] = folder;
    return folder;
}

void SessionTracker::scanSubagents(SessionRecord& record, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    const SessionKey& key = record.key;
    if (key.host != "local" || !env_.claudeConfigDirectory) return;
    if (auto last = subagentLifecycleReadAt_.find(key);
        last != subagentLifecycleReadAt_.end() && now.timeIntervalSince(last->second) < subagentScanSpacing)
        return;
    subagentLifecycleReadAt_[key] = now;
    for (auto& [id, info] : record.subagents) info.hasRunningEvidence = false;
    auto folder = claudeSessionFolder(key);
    if (!folder || !isDirectory(*folder)) return;
    std::string uid = sessionUID(key.agent, key.host, key.id);

    std::vector<std::string> ids;
    for (const auto& [id, _] : record.subagents) ids.push_back(id);
    for (const auto& s : ids) {
        SubagentInfo info = record.subagents[s];
        if (info.doneAt) continue;
        std::optional<ClaudeSubagentMeta> meta;
        if (auto cached = subagentMetas_.find(uid + "/" + s); cached != subagentMetas_.end()) meta = cached->second;
        else if (isSafePathComponent(s)) meta = ClaudeSubagentMeta::load(s, *folder);
        bool flag = info.isWorkflow;
        if (!flag) {
            if (meta && (meta->workflowRunID || meta->workflowPhase)) flag = true;
            else flag = info.agentType == std::optional<std::string>(std::string(SubagentInfo::workflowAgentType));
        }
        info.isWorkflow = flag;
        if (meta && meta->workflowRunID) info.workflowRunID = meta->workflowRunID;
        if (!isSafePathComponent(s) || !isDirectory(*folder / "subagents")) continue;
        if (flag && !info.workflowRunID) info.workflowRunID = claudeWorkflowRunID(s, *folder);

        fs::path transcript;
        ClaudeSubagentLifecycle::Evidence evidence = ClaudeSubagentLifecycle::Evidence::unknown;
        if (flag && info.workflowRunID) {
            const std::string& run = *info.workflowRunID;
            if (!isSafePathComponent(run) || !isDirectory(*folder / "subagents" / "workflows") ||
                !isDirectory(*folder / "subagents" / "workflows" / run))
                continue;
            transcript = *folder / "subagents" / "workflows" / run / ("agent-" + s + ".jsonl");
            evidence = subagentLifecycle_.workflowEvidence(s, run, *folder, info.lifecycleNotBefore);
        } else {
            transcript = *folder / "subagents" / ("agent-" + s + ".jsonl");
            auto attributes = regularFileAttributes(transcript);
            Date modified = attributes ? attributes->modificationDate : Date::distantPast();
            if (info.lifecycleNotBefore && modified < *info.lifecycleNotBefore)
                evidence = ClaudeSubagentLifecycle::Evidence::unknown;
            else
                evidence = ClaudeTranscript::transcriptEvidence(transcript, s, true);
        }
        if (auto attributes = regularFileAttributes(transcript); attributes && !(attributes->modificationDate > now))
            info.lastSeen = std::max(info.lastSeen, attributes->modificationDate);
        info.hasRunningEvidence = evidence == ClaudeSubagentLifecycle::Evidence::running && flag;
        record.subagents[s] = info;
        if (evidence == ClaudeSubagentLifecycle::Evidence::completed) {
            record.markSubagentFinished(s, now);
            if (auto held = approvals_.find(uid); held != approvals_.end() && held->second.agentID == std::optional<std::string>(s)) {
                std::string requestID = held->second.requestID;
                approvals_.erase(held);
                releaseOnServer(requestID);
            }
        }
    }
}

// Transcripts.

void SessionTracker::noteTranscriptEvent(const HookEvent& event, SessionRecord& record) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!env_.claudeConfigDirectory || event.agentID || event.host != "local" ||
        !transcriptEventNames().contains(event.name.rawValue) || record.ended)
        return;
    const SessionKey& key = record.key;
    std::optional<ClaudeTranscript::Snapshot> snapshot;
    if (event.name.rawValue == "UserPromptSubmit") {
        snapshot = readTranscript(key, event.receivedAt);
        if (snapshot && snapshot->assistant) transcriptTurnBase_[key] = snapshot->assistant->id;
        else transcriptTurnBase_.erase(key);
    } else {
        if (auto last = transcriptReadAt_.find(key); last != transcriptReadAt_.end()) {
            double since = event.receivedAt.timeIntervalSince(last->second);
            if (since >= 0 && since < transcriptReadSpacing) {
                scheduleTranscriptRead(key, transcriptReadSpacing - since);
                return;
            }
        }
        snapshot = readTranscript(key, event.receivedAt);
    }
    applyTranscript(snapshot, record, event.receivedAt);
}

std::optional<ClaudeTranscript::Snapshot> SessionTracker::readTranscript(const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!env_.claudeConfigDirectory) return std::nullopt;
    transcriptReadAt_[key] = now;
    if (auto found = transcripts_.find(key); found != transcripts_.end() && found->second.url) {
        if (!SessionFileRevision::read(*found->second.url, false)) {
            transcriptReader_.removeEntry(*found->second.url);
            transcripts_.erase(found);
        }
    }
    auto found = transcripts_.find(key);
    if (found == transcripts_.end() || (!found->second.url && now.timeIntervalSince(found->second.at) >= transcriptRetryAfter)) {
        transcripts_[key] = TranscriptLocation{claudeTranscriptURL(key.id, *env_.claudeConfigDirectory), now};
        found = transcripts_.find(key);
    }
    if (!found->second.url) return std::nullopt;
    return transcriptReader_.snapshot(*found->second.url);
}

void SessionTracker::applyTranscript(const std::optional<ClaudeTranscript::Snapshot>& snapshot, SessionRecord& record, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!snapshot) return;
    if (snapshot->customTitle) record.customTitle = snapshot->customTitle;
    if (snapshot->aiTitle) record.aiTitle = snapshot->aiTitle;
    if (!snapshot->assistant) return;
    const auto& assistant = *snapshot->assistant;
    if (record.messageID == std::optional<std::string>(assistant.id) && record.message == std::optional<std::string>(assistant.text))
        return;
    if (auto base = transcriptTurnBase_.find(record.key); base != transcriptTurnBase_.end() && base->second == assistant.id) return;
    record.message = assistant.text;
    record.messageID = assistant.id;
    record.lastMessageAt = now;
    record.noteAnyActivity(now);
}

void SessionTracker::scheduleTranscriptRead(const SessionKey& key, double delay) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!transcriptPending_.insert(key).second) return;
    std::weak_ptr<SessionTracker> weak = weak_from_this();
    int64_t generation = generation_;
    scheduleStateWork(delay, [weak, key, generation] {
        if (auto self = weak.lock()) self->performScheduledTranscriptRead(key, generation);
    });
}

void SessionTracker::performScheduledTranscriptRead(const SessionKey& key, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (generation != generation_) return;
    transcriptPending_.erase(key);
    auto found = records_.find(key);
    if (found == records_.end() || found->second.ended) return;
    ++workCounts_.trailingReads;
    Date now = env_.now();
    auto snapshot = readTranscript(key, now);
    applyTranscript(snapshot, found->second, now);
    schedulePublish();
}

// Session end.

void SessionTracker::endSession(const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto recordIt = records_.find(key);
    std::optional<SessionRecord> record;
    if (recordIt != records_.end()) record = recordIt->second;

    if (!superseded_.contains(key) && key.host == "local" && env_.claudeDesktopIsRunning() && record &&
        continuationMetadataReader_) {
        auto published = std::find_if(lastPublished_.begin(), lastPublished_.end(), [&](const SessionSnapshot& s) {
            return s.agent == key.agent && s.host == key.host && s.id == key.id;
        });
        if (published != lastPublished_.end()) {
            desktopMeta_ = continuationMetadataReader_->readAll();
            if (auto fileID = desktopSessionFileID(*record)) {
                for (const auto& meta : desktopMeta_) {
                    if (meta.fileID != *fileID || meta.isArchived || !meta.sourceURL) continue;
                    DesktopContinuation c{key, *published, now,
                                          now.addingTimeInterval(meta.supersedes(key.id) ? continuationConfirmed : continuationPending),
                                          *meta.sourceURL};
                    recentlyEnded_[key] = c;
                    desktopContinuations_[*fileID] = c;
                    break;
                }
            }
        }
    }
    if (record && record->identityID) continuityPinned_.erase(SessionKey{key.agent, key.host, *record->identityID});
    bool pending = std::any_of(desktopContinuations_.begin(), desktopContinuations_.end(),
                               [&](const auto& entry) { return entry.second.key == key; });
    if (!pending) {
        SessionKey identity{key.agent, key.host, record && record->identityID ? *record->identityID : key.id};
        order_.userPins.erase(identity);
        topicIndex_.unpin(identity);
    }
    tombstones_[key] = Tombstone{now, record ? record->pid : std::nullopt};
    records_.erase(key);
    transcriptReadAt_.erase(key);
    if (auto t = transcripts_.find(key); t != transcripts_.end()) {
        if (t->second.url) transcriptReader_.removeEntry(*t->second.url);
        transcripts_.erase(t);
    }
    transcriptTurnBase_.erase(key);
    subagentLifecycleReadAt_.erase(key);
    subagentLifecycleDirectories_.erase(key);

    AwayObserver observer;
    {
        std::lock_guard lock(publishLock_);
        observer = awayApprovalObserver_;
    }
    if (observer) observer(AwayApprovalLifecycleEvent::sessionEnded(sessionUID(key.agent, key.host, key.id)));
}

bool SessionTracker::isUntrackedClaudeSession(const std::string& id) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    SessionKey key{AgentKind::claudeCode, "local", id};
    return !records_.contains(key) && !superseded_.contains(key) && !tombstones_.contains(key);
}

// Desktop identity and continuations.

void SessionTracker::refreshDesktopIdentity(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto found = records_.find(key);
    if (found == records_.end()) return;
    SessionRecord& r = found->second;
    if (key.agent == AgentKind::claudeCode && key.host == "local" && env_.processArguments) {
        std::optional<int32_t> pid = r.pid ? r.pid : r.hookHostPID;
        if (pid && r.helperArgumentsPID != pid) {
            if (auto arguments = env_.processArguments(*pid)) {
                r.forkParentSessionID = parseClaudeSessionArguments(*arguments);
                r.helperArgumentsPID = pid;
            }
        }
    }
    const DesktopSessionMeta* match = nullptr;
    for (const auto& meta : desktopMeta_) {
        bool byFile = r.hostSessionID && meta.fileID == *r.hostSessionID;
        bool byCLI = meta.cliSessionID == std::optional<std::string>(key.id) && (!meta.sshHost.has_value()) == (key.host == "local");
        if (byFile || byCLI) {
            match = &meta;
            break;
        }
    }
    if (!match)
        for (const auto& meta : desktopMeta_)
            if (meta.cliSessionID == std::optional<std::string>(key.id)) {
                match = &meta;
                break;
            }
    if (match) {
        if (match->title && r.desktopTitle != match->title) r.desktopTitle = match->title;
        if (r.desktopSessionID != std::optional<std::string>(match->fileID)) r.desktopSessionID = match->fileID;
    }
    adoptDesktopContinuation(key);
}

void SessionTracker::applyDesktopMetadata(const SessionKey& key) { refreshDesktopIdentity(key); }

std::optional<std::string> SessionTracker::desktopSessionFileID(const SessionRecord& r) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    const SessionKey& key = r.key;
    if (key.agent != AgentKind::claudeCode || key.host != "local" || r.forkParentSessionID || r.parentSessionID || r.isBackground)
        return std::nullopt;
    if (r.hostSessionID) {
        const std::string& h = *r.hostSessionID;
        if (!isDesktopLocalSessionID(h)) return std::nullopt;
        for (const auto& meta : desktopMeta_)
            if (meta.fileID == h && meta.sshHost) return std::nullopt;
        return h;
    }
    if (r.desktopSessionID) {
        const std::string& d = *r.desktopSessionID;
        for (const auto& meta : desktopMeta_)
            if (meta.fileID == d) {
                if (!meta.sshHost && isDesktopLocalSessionID(d)) return d;
                return std::nullopt;
            }
        return std::nullopt;
    }
    const DesktopSessionMeta* only = nullptr;
    int count = 0;
    for (const auto& meta : desktopMeta_) {
        if (meta.sshHost || !meta.allSessionIDs().contains(key.id)) continue;
        only = &meta;
        ++count;
    }
    if (count == 1 && isDesktopLocalSessionID(only->fileID)) return only->fileID;
    return std::nullopt;
}

void SessionTracker::sweepDesktopContinuations(Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (desktopContinuations_.empty()) return;
    if (!env_.claudeDesktopIsRunning() || !continuationMetadataReader_) {
        desktopContinuations_.clear();
        recentlyEnded_.clear();
        return;
    }
    std::vector<std::string> files;
    for (const auto& [f, _] : desktopContinuations_) files.push_back(f);
    for (const auto& f : files) {
        DesktopContinuation c = desktopContinuations_[f];
        auto drop = [&] {
            desktopContinuations_.erase(f);
            recentlyEnded_.erase(c.key);
        };
        if (!(now < c.expiresAt)) {
            drop();
            continue;
        }
        auto meta = continuationMetadataReader_->read(c.metadataURL);
        if (!meta || meta->isArchived || meta->sshHost) {
            drop();
            continue;
        }
        if (meta->supersedes(c.key.id)) {
            c.expiresAt = c.at.addingTimeInterval(continuationConfirmed);
            desktopContinuations_[f] = c;
            recentlyEnded_[c.key] = c;
        }
    }
}

bool SessionTracker::continuationMatches(const DesktopContinuation& c, const std::optional<DesktopSessionMeta>& meta,
                                         const std::string& fileID) const {
    if (!meta || !meta->allSessionIDs().contains(c.key.id)) return false;
    if (!c.snapshot.openURL) return true;
    auto url = desktopContinueURL(fileID);
    return isDesktopLocalSessionID(fileID) && url && c.snapshot.openURL->absoluteString == *url;
}

void SessionTracker::adoptDesktopContinuation(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto found = records_.find(key);
    if (found == records_.end()) return;
    auto fileID = desktopSessionFileID(found->second);
    if (!fileID) return;
    const std::string f = *fileID;
    Date now = env_.now();
    sweepDesktopContinuations(now);
    std::optional<DesktopSessionMeta> meta;
    for (const auto& m : desktopMeta_)
        if (m.fileID == f) {
            meta = m;
            break;
        }
    if (meta && meta->cliSessionID && *meta->cliSessionID != key.id) {
        if (!(records_[key].hostSessionID == std::optional<std::string>(f) && desktopContinuations_.contains(f))) return;
    }
    std::vector<SessionKey> others;
    for (const auto& [k2, r2] : records_)
        if (k2 != key && desktopSessionFileID(r2) == std::optional<std::string>(f)) others.push_back(k2);
    for (const auto& k2 : others)
        if (meta && meta->cliSessionID == std::optional<std::string>(key.id) && meta->allSessionIDs().contains(k2.id))
            endSession(k2, now);

    std::optional<DesktopContinuation> chosen;
    if (auto c = desktopContinuations_.find(f); c != desktopContinuations_.end()) chosen = c->second;
    else
        for (const auto& [_, c2] : recentlyEnded_)
            if (continuationMatches(c2, meta, f)) {
                chosen = c2;
                break;
            }
    if (!chosen) return;
    auto record = records_.find(key);
    if (record == records_.end()) return;
    std::string identity = chosen->snapshot.identityID.value_or(chosen->snapshot.id);
    record->second.identityID = identity;
    record->second.desktopSessionID = f;
    if (chosen->key != key) superseded_.insert(chosen->key);
    recentlyEnded_.erase(chosen->key);
    desktopContinuations_.erase(f);
    continuityPinned_.insert(SessionKey{key.agent, key.host, identity});
}

}  // namespace vazadar
