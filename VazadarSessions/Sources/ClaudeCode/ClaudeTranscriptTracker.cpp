#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Records/SessionFileRevision.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"

namespace vazadar {

namespace {

const std::set<std::string>& transcriptEventNames() {
    static const std::set<std::string> names = {"PreToolUse", "PostToolUse", "PostToolBatch", "Stop", "UserPromptSubmit",
                                                "SessionStart"};
    return names;
}

}  // namespace

ClaudeTranscriptTracker::ClaudeTranscriptTracker(std::shared_ptr<SerialQueue> stateQueue,
                                                 std::optional<std::filesystem::path> configDirectory, ScheduleRead scheduleRead)
    : stateQueue_(std::move(stateQueue)), configDirectory_(std::move(configDirectory)), scheduleRead_(std::move(scheduleRead)) {}

void ClaudeTranscriptTracker::noteEvent(const HookEvent& event, SessionRecord& record) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!configDirectory_ || event.agentID || event.host != "local" || !transcriptEventNames().contains(event.name.rawValue) ||
        record.ended)
        return;
    const SessionKey& key = record.key;
    std::optional<ClaudeTranscript::Snapshot> snapshot;
    if (event.name.rawValue == "UserPromptSubmit") {
        snapshot = read(key, event.receivedAt);
        if (snapshot && snapshot->assistant) turnBase_[key] = snapshot->assistant->id;
        else turnBase_.erase(key);
    } else {
        if (auto last = readAt_.find(key); last != readAt_.end()) {
            double since = event.receivedAt.timeIntervalSince(last->second);
            if (since >= 0 && since < readSpacing) {
                schedule(key, readSpacing - since);
                return;
            }
        }
        snapshot = read(key, event.receivedAt);
    }
    apply(snapshot, record, event.receivedAt);
}

std::optional<ClaudeTranscript::Snapshot> ClaudeTranscriptTracker::read(const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!configDirectory_) return std::nullopt;
    readAt_[key] = now;
    if (auto found = locations_.find(key); found != locations_.end() && found->second.url) {
        if (!SessionFileRevision::read(*found->second.url, false)) {
            reader_.removeEntry(*found->second.url);
            locations_.erase(found);
        }
    }
    auto found = locations_.find(key);
    if (found == locations_.end() || (!found->second.url && now.timeIntervalSince(found->second.at) >= retryAfter)) {
        locations_[key] = Location{claudeTranscriptURL(key.id, *configDirectory_), now};
        found = locations_.find(key);
    }
    if (!found->second.url) return std::nullopt;
    return reader_.snapshot(*found->second.url);
}

void ClaudeTranscriptTracker::apply(const std::optional<ClaudeTranscript::Snapshot>& snapshot, SessionRecord& record, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!snapshot) return;
    if (snapshot->customTitle) record.customTitle = snapshot->customTitle;
    if (snapshot->aiTitle) record.aiTitle = snapshot->aiTitle;
    if (!snapshot->assistant) return;
    const auto& assistant = *snapshot->assistant;
    if (record.messageID == std::optional<std::string>(assistant.id) && record.message == std::optional<std::string>(assistant.text))
        return;
    if (auto base = turnBase_.find(record.key); base != turnBase_.end() && base->second == assistant.id) return;
    record.message = assistant.text;
    record.messageID = assistant.id;
    record.lastMessageAt = now;
    record.noteAnyActivity(now);
}

void ClaudeTranscriptTracker::schedule(const SessionKey& key, double delay) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!pending_.insert(key).second) return;
    scheduleRead_(key, delay);
}

void ClaudeTranscriptTracker::performScheduledRead(SessionRecord* record, const SessionKey& key, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    pending_.erase(key);
    if (!record || record->ended) return;
    ++trailingReads_;
    auto snapshot = read(key, now);
    apply(snapshot, *record, now);
}

bool ClaudeTranscriptTracker::hasTranscript(const SessionKey& key) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto found = locations_.find(key);
    return found != locations_.end() && found->second.url;
}

void ClaudeTranscriptTracker::forget(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    readAt_.erase(key);
    if (auto t = locations_.find(key); t != locations_.end()) {
        if (t->second.url) reader_.removeEntry(*t->second.url);
        locations_.erase(t);
    }
    turnBase_.erase(key);
}

void ClaudeTranscriptTracker::addWorkCounts(TrackerWorkCounts& counts) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    counts.trailingReads += trailingReads_;
    counts.transcript = reader_.workCounts();
}

}  // namespace vazadar
