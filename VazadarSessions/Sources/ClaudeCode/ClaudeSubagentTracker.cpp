#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentTracker.hpp"

#include <algorithm>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeRecordUID.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptReader.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeWorkflowName.hpp"
#include "VazadarSessions/Tracker/TrackerSourceHost.hpp"

namespace vazadar {

namespace fs = std::filesystem;

ClaudeSubagentTracker::ClaudeSubagentTracker(std::shared_ptr<SerialQueue> stateQueue, std::optional<fs::path> configDirectory,
                                             SessionTimings timings, std::function<Date()> now)
    : stateQueue_(std::move(stateQueue)),
      configDirectory_(std::move(configDirectory)),
      timings_(timings),
      lifecycle_(std::move(now)) {}

SessionRecord ClaudeSubagentTracker::makeRecord(const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    SessionRecord record(key, now);
    if (key.host != "local" || !configDirectory_) return record;
    auto restored = ClaudeTranscriptReader::restoreSubagents(key.id, *configDirectory_, now, timings_.subagentForgetAfter);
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
            metas_[claudeSessionUID(key) + "/" + r.id] = *r.meta;
        }
        info.isWorkflow = workflow;
        info.hasRunningEvidence = workflow;
        record.subagents[r.id] = std::move(info);
    }
    return record;
}

std::optional<fs::path> ClaudeSubagentTracker::lifecycleFolder(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (key.host != "local" || !configDirectory_) return std::nullopt;
    if (auto found = lifecycleDirectories_.find(key); found != lifecycleDirectories_.end()) return found->second;
    if (auto found = sessionDirectories_.find(key); found != sessionDirectories_.end()) return found->second;
    auto transcript = claudeTranscriptURL(key.id, *configDirectory_);
    if (!transcript) return std::nullopt;
    fs::path folder = *transcript;
    folder.replace_extension();
    lifecycleDirectories_[key] = folder;
    return folder;
}

std::optional<std::string> ClaudeSubagentTracker::noteSubagentStart(const SessionKey& key, const std::string& agentID) {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::string subKey = claudeSessionUID(key) + "/" + agentID;
    metas_.erase(subKey);
    metaTries_.erase(subKey);
    lifecycleReadAt_.erase(key);
    // Agent ids name files; anything that is not one plain name never reaches the disk.
    if (!isSafePathComponent(agentID)) return std::nullopt;
    auto folder = lifecycleFolder(key);
    if (!folder) return std::nullopt;
    std::optional<std::string> runID;
    if (auto meta = ClaudeSubagentMeta::load(agentID, *folder); meta && meta->workflowRunID) runID = meta->workflowRunID;
    if (!runID) runID = claudeWorkflowRunID(agentID, *folder);
    if (runID) lifecycle_.recordStartFloor(agentID, *runID, *folder);
    return runID;
}

void ClaudeSubagentTracker::scan(SessionRecord& record, Date now, TrackerSourceHost& host) {
    VAZADAR_DCHECK_ON(stateQueue_);
    const SessionKey& key = record.key;
    if (key.host != "local" || !configDirectory_) return;
    if (auto last = lifecycleReadAt_.find(key); last != lifecycleReadAt_.end() && now.timeIntervalSince(last->second) < scanSpacing)
        return;
    lifecycleReadAt_[key] = now;
    for (auto& [id, info] : record.subagents) info.hasRunningEvidence = false;
    auto folder = lifecycleFolder(key);
    if (!folder || !isDirectory(*folder)) return;
    std::string uid = claudeSessionUID(key);

    std::vector<std::string> ids;
    for (const auto& [id, _] : record.subagents) ids.push_back(id);
    for (const auto& s : ids) {
        SubagentInfo info = record.subagents[s];
        if (info.doneAt) continue;
        std::optional<ClaudeSubagentMeta> meta;
        if (auto cached = metas_.find(uid + "/" + s); cached != metas_.end()) meta = cached->second;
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
            evidence = lifecycle_.workflowEvidence(s, run, *folder, info.lifecycleNotBefore);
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
            host.releaseSubagentApproval(uid, s);
        }
    }
}

std::vector<SubagentSnapshot> ClaudeSubagentTracker::snapshots(const SessionRecord& r, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::vector<SubagentSnapshot> out;
    out.reserve(r.subagents.size());
    // Cache keys share the session's uid as prefix: one buffer serves every subagent.
    std::string cacheKey = claudeSessionUID(r.key);
    const std::string parentUID = r.identityID && *r.identityID != r.key.id ? claudeRecordUID(r) : cacheKey;
    cacheKey += '/';
    const size_t prefixLength = cacheKey.size();
    for (const auto& [id, info] : r.subagents) {
        SessionActivity a = r.subagentActivity(id).value_or(SessionActivity::thinking);
        if (a == SessionActivity::thinking && info.lastMessageAt && now.timeIntervalSince(*info.lastMessageAt) < timings_.streamingWindow)
            a = SessionActivity::streaming;
        std::optional<std::string> statusDetail;
        if (a == SessionActivity::waitingPermission && r.permission) statusDetail = r.permission->label;
        if (a == SessionActivity::waitingQuestion && r.question) statusDetail = r.question->label;
        cacheKey.resize(prefixLength);
        cacheKey += id;
        const ClaudeSubagentMeta* meta = subagentMeta(r.key, id, cacheKey, now);
        std::optional<std::string> type = info.agentType ? info.agentType : (meta ? meta->agentType : std::nullopt);
        std::string name = meta && meta->description ? *meta->description : type.value_or("agent");
        std::optional<std::string> toolLabel;
        std::optional<ToolKind> toolKind;
        if (a == SessionActivity::tool && !info.openTools.empty()) {
            toolLabel = info.openTools.back().label;
            toolKind = toolKindFor(info.openTools.back().name, std::nullopt);
        }
        std::optional<std::string> detail;
        if (meta) {
            auto workflow = workflowName(r.key, *meta, now);
            if (workflow) {
                detail = meta->workflowPhase ? *workflow + " \u00B7 " + *meta->workflowPhase : *workflow;
            } else if (!meta->agentType || isGenericAgentType(*meta->agentType)) {
                detail = claudeModelDisplayName(meta->model);
            } else {
                detail = sanitizedLabelText(*meta->agentType);
                if (!detail) detail = claudeModelDisplayName(meta->model);
            }
        }
        out.push_back(SubagentSnapshot::make(id, parentUID, std::move(name), std::move(type), a,
                                             info.doneAt.value_or(info.lastSeen), info.startedAt, std::move(toolLabel), toolKind,
                                             info.latestText, std::move(statusDetail), info.lastSeen, info.doneAt, 0, false,
                                             std::move(detail)));
    }
    return out;
}

const ClaudeSubagentMeta* ClaudeSubagentTracker::subagentMeta(const SessionKey& key, const std::string& agentID,
                                                             const std::string& cacheKey, Date now) {
    if (auto found = metas_.find(cacheKey); found != metas_.end()) return &found->second;
    if (key.host != "local" || !configDirectory_) return nullptr;
    MetaTries tries{now, Date::distantPast()};
    if (auto found = metaTries_.find(cacheKey); found != metaTries_.end()) tries = found->second;
    if (now.timeIntervalSince(tries.first) >= 60) return nullptr;
    if (now.timeIntervalSince(tries.last) < 2) return nullptr;
    metaTries_[cacheKey] = MetaTries{tries.first, now};
    auto folder = sessionFolder(key, now);
    if (!folder) return nullptr;
    if (!isSafePathComponent(agentID)) return nullptr;
    auto meta = ClaudeSubagentMeta::load(agentID, *folder);
    if (!meta) return nullptr;
    metaTries_.erase(cacheKey);
    return &(metas_[cacheKey] = std::move(*meta));
}

std::optional<fs::path> ClaudeSubagentTracker::sessionFolder(const SessionKey& key, Date now) {
    if (auto found = sessionDirectories_.find(key); found != sessionDirectories_.end()) return found->second;
    if (auto miss = sessionDirectoryMisses_.find(key); miss != sessionDirectoryMisses_.end() && now.timeIntervalSince(miss->second) < 10)
        return std::nullopt;
    if (!configDirectory_) return std::nullopt;
    if (auto transcript = claudeTranscriptURL(key.id, *configDirectory_)) {
        fs::path folder = *transcript;
        folder.replace_extension();
        sessionDirectories_[key] = folder;
        sessionDirectoryMisses_.erase(key);
        return folder;
    }
    sessionDirectoryMisses_[key] = now;
    return std::nullopt;
}

std::optional<std::string> ClaudeSubagentTracker::workflowName(const SessionKey& key, const ClaudeSubagentMeta& meta, Date now) {
    if (!meta.workflowRunID) return std::nullopt;
    std::string runKey = claudeSessionUID(key) + "/" + *meta.workflowRunID;
    if (auto found = workflowNames_.find(runKey); found != workflowNames_.end()) return found->second;
    if (auto tried = workflowNameTries_.find(runKey); tried != workflowNameTries_.end() && now.timeIntervalSince(tried->second) < 30)
        return std::nullopt;
    workflowNameTries_[runKey] = now;
    auto folder = sessionFolder(key, now);
    if (!folder) return std::nullopt;
    auto name = claudeWorkflowName(*meta.workflowRunID, *folder);
    if (!name) return std::nullopt;
    workflowNames_[runKey] = *name;
    workflowNameTries_.erase(runKey);
    return name;
}

void ClaudeSubagentTracker::forget(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    lifecycleReadAt_.erase(key);
    lifecycleDirectories_.erase(key);
}

void ClaudeSubagentTracker::prune(const std::map<SessionKey, SessionRecord>& records) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (metas_.empty() && metaTries_.empty() && sessionDirectories_.empty() && sessionDirectoryMisses_.empty() &&
        workflowNames_.empty() && workflowNameTries_.empty() && lifecycleDirectories_.empty() && lifecycleReadAt_.empty())
        return;
    std::set<std::string> liveSubagents;
    std::vector<std::string> liveSessions;
    for (const auto& [key, r] : records) {
        std::string prefix = claudeSessionUID(key) + "/";
        liveSessions.push_back(prefix);
        for (const auto& [id, _] : r.subagents) liveSubagents.insert(prefix + id);
    }
    std::erase_if(metas_, [&](const auto& e) { return !liveSubagents.contains(e.first); });
    std::erase_if(metaTries_, [&](const auto& e) { return !liveSubagents.contains(e.first); });
    auto gone = [&](const auto& e) { return !records.contains(e.first); };
    std::erase_if(lifecycleReadAt_, gone);
    std::erase_if(lifecycleDirectories_, gone);
    std::erase_if(sessionDirectories_, gone);
    std::vector<fs::path> keep;
    for (const auto& [_, f] : sessionDirectories_) keep.push_back(f);
    for (const auto& [_, f] : lifecycleDirectories_) keep.push_back(f);
    lifecycle_.prune(keep);
    std::erase_if(sessionDirectoryMisses_, gone);
    auto deadRun = [&](const auto& e) {
        return std::none_of(liveSessions.begin(), liveSessions.end(), [&](const std::string& p) { return e.first.starts_with(p); });
    };
    std::erase_if(workflowNames_, deadRun);
    std::erase_if(workflowNameTries_, deadRun);
}

}  // namespace vazadar
