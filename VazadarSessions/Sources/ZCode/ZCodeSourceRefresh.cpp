#include <algorithm>
#include <utility>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadList.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeSource.hpp"

namespace vazadar {

void ZCodeSource::refresh(Date now) {
    VAZADAR_DCHECK_ON(queue_);
    // Taken before the reads: a change made during them makes the next poll read again.
    lastSignature_ = store_.changeSignature();
    std::error_code error;
    if (!std::filesystem::exists(store_.tasksIndexPath(), error)) {
        tasks_.clear();
        return;
    }
    auto rows = store_.readTasks();
    if (!rows) return;
    std::vector<ZCodeTaskRow> chosen = selectRows(*rows, now);
    std::map<std::string, ZCodeSessionFacts> facts;
    if (std::filesystem::exists(store_.commandLineDatabasePath(), error)) {
        std::vector<std::string> ids;
        ids.reserve(chosen.size());
        for (const auto& row : chosen) ids.push_back(row.id);
        auto read = store_.readSessionFacts(ids);
        if (!read) return;
        facts = std::move(*read);
    }
    std::map<std::string, ZCodeTaskState> next;
    for (const auto& row : chosen) {
        const ZCodeSessionFacts* f = nullptr;
        if (auto found = facts.find(row.id); found != facts.end()) f = &found->second;
        if (f && (!ZCodeStore::trackedTaskTypes().contains(f->taskType) || f->archived ||
                  (f->directory && isDenied(*f->directory, options_.deniedDirectories))))
            continue;
        auto previous = tasks_.find(row.id);
        bool known = previous != tasks_.end();
        ZCodeTaskState state = known ? previous->second : ZCodeTaskState{.id = row.id, .firstSeenAt = now};
        bool wasUnread = known && state.unread;
        state.indexTitle = row.title;
        state.workspacePath = row.workspacePath;
        state.indexModel = row.model;
        state.unread = row.unreadAt.has_value();
        state.isBackground = row.automationID.has_value();
        state.createdAt = row.createdAt;
        state.indexUpdatedAt = row.updatedAt;
        state.facts = f ? std::optional<ZCodeSessionFacts>(*f) : std::nullopt;
        // The user read the task in ZCode.
        if (wasUnread && !state.unread) state.acknowledgedTurn = f ? f->turnID : std::nullopt;
        state.endedWhileWatched = f && f->turnEndedAt && !(*f->turnEndedAt < startedAt_);
        next[row.id] = std::move(state);
    }
    tasks_ = std::move(next);
}

std::vector<ZCodeTaskRow> ZCodeSource::selectRows(const std::vector<ZCodeTaskRow>& rows, Date now) const {
    Date cutoff = now.addingTimeInterval(-options_.recencyWindow);
    int counts[2] = {0, 0};
    std::vector<ZCodeTaskRow> chosen;
    for (const auto& row : rows) {
        if (row.workspaceKey && row.workspaceKey->starts_with("remote:")) continue;
        if (row.workspacePath && isDenied(*row.workspacePath, options_.deniedDirectories)) continue;
        int& count = counts[row.automationID ? 1 : 0];
        auto previous = tasks_.find(row.id);
        if (row.taskStatus == "running" || (previous != tasks_.end() && previous->second.turnIsOpen())) {
            chosen.push_back(row);
            ++count;
            continue;
        }
        if (row.updatedAt.value_or(Date::distantPast()) < cutoff) continue;
        if (count >= options_.maxTasks) continue;
        chosen.push_back(row);
        ++count;
    }
    return chosen;
}

std::vector<ZCodeTaskState> ZCodeSource::outputTasks(Date now) const {
    Date cutoff = now.addingTimeInterval(-options_.recencyWindow);
    bool runs = engine_.running;
    std::optional<Date> engineStart = engine_.startedAt;
    bool alive = runs || now.timeIntervalSince(lastRunningAt_.value_or(startedAt_)) < options_.offlineGrace;
    auto turnIsCurrent = [&](const ZCodeTaskState& task) {
        return !engineStart || !task.facts->turnStartedAt || !(*task.facts->turnStartedAt < *engineStart);
    };

    std::vector<ZCodeTaskState> kept;
    for (const auto& [id, task] : tasks_) {
        if (task.turnIsOpen()) {
            if (!alive) continue;
            if (runs && turnIsCurrent(task)) {
                kept.push_back(task);
                continue;
            }
        }
        if (!(task.lastActivityAt() < cutoff)) kept.push_back(task);
    }
    std::sort(kept.begin(), kept.end(), [](const ZCodeTaskState& a, const ZCodeTaskState& b) {
        return isNewer({a.lastActivityAt(), a.id}, {b.lastActivityAt(), b.id});
    });

    int counts[2] = {0, 0};
    std::vector<ZCodeTaskState> included;
    for (auto& task : kept) {
        int& count = counts[task.isBackground ? 1 : 0];
        bool live = task.turnIsOpen() && runs;
        if (!(live && turnIsCurrent(task))) {
            if (count >= options_.maxTasks) continue;
        }
        ++count;
        task.subagentCount = 0;
        if (runs && task.facts) {
            for (Date started : task.facts->openChildTurns)
                if (!engineStart || !(started < *engineStart)) ++task.subagentCount;
        }
        included.push_back(std::move(task));
    }
    return included;
}

}  // namespace vazadar
