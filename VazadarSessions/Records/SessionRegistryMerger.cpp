#include "VazadarSessions/Records/SessionRegistryMerger.hpp"

#include "VazadarSessions/Records/RegistryRow.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

namespace {
constexpr double settleMargin = 2;  // seconds; strictly more counts
}

void SessionRegistryMerger::apply(const RegistryRow& row, bool applyStatus, Date now) {
    mergeIdentity(row);
    bool backgroundChanged = mergeBackground(row);
    if (!applyStatus) return;

    SessionRecord& r = record_;
    bool statusSame = r.registryStatus == row.status;
    Date statusTime = row.statusUpdatedAt.value_or(now);
    mergeEventTimes(row, statusSame, backgroundChanged, now);

    std::optional<std::string> oldStatus = r.registryStatus;
    r.registryStatus = row.status;
    r.registryWaitingFor = row.waitingFor;

    if (!statusSame) {
        r.registryStatusAt = statusTime;
        if (oldStatus) r.noteTurnActivity(statusTime);
        else if (row.statusUpdatedAt) r.noteTurnActivity(*row.statusUpdatedAt);
        if (oldStatus) applyStatusChange(*oldStatus, row, statusTime, now);
    } else {
        if (row.statusUpdatedAt) r.registryStatusAt = row.statusUpdatedAt;
        else if (!r.registryStatusAt) r.registryStatusAt = now;
    }

    settle();
}

void SessionRegistryMerger::mergeIdentity(const RegistryRow& row) {
    SessionRecord& r = record_;
    if (row.name) r.registryName = row.name;
    if (row.cwd && !r.cwd) r.cwd = row.cwd;
    if (row.pid) r.pid = row.pid;
    if (row.entrypoint) r.entrypoint = row.entrypoint;
    if (row.hostSessionID) r.hostSessionID = row.hostSessionID;
    if (row.startedAt) r.startedAt = row.startedAt;
}

bool SessionRegistryMerger::mergeBackground(const RegistryRow& row) {
    bool background = row.kind == "background";
    bool changed = background && record_.backgroundState != row.state;
    record_.isBackground = background;
    record_.backgroundState = row.state;
    return changed;
}

void SessionRegistryMerger::mergeEventTimes(const RegistryRow& row, bool statusSame, bool backgroundChanged, Date now) {
    SessionRecord& r = record_;
    bool timeSame = r.registryStatusAt == row.statusUpdatedAt;
    std::optional<Date> anchor;
    if (row.statusUpdatedAt) anchor = *row.statusUpdatedAt > now ? now : *row.statusUpdatedAt;

    if (!timeSame && (!statusSame || backgroundChanged)) {
        if (r.lastEventAt < now) r.lastEventAt = now;
    } else if (timeSame && !r.receivesHooks) {
        Date time = now;
        if (anchor) time = *anchor;
        else if (row.startedAt) time = *row.startedAt > now ? now : *row.startedAt;
        r.lastEventAt = time;
        r.activitySince = time;
        r.registryAnchor = time;
    } else if (anchor && *anchor > r.lastEventAt) {
        if (r.registryAnchor && r.lastEventAt == *r.registryAnchor && r.activitySince == *r.registryAnchor) {
            r.activitySince = *anchor;
            r.registryAnchor = *anchor;
        }
        r.lastEventAt = *anchor;
    }
}

void SessionRegistryMerger::applyStatusChange(const std::string& oldStatus, const RegistryRow& row, Date statusTime, Date now) {
    SessionRecord& r = record_;
    if (oldStatus == "waiting" && row.status != "waiting") {
        if (r.permission && !(r.permission->since > statusTime)) r.permission.reset();
        if (r.question && !(r.question->since > statusTime)) r.question.reset();
    }
    if (row.status == "busy" && !r.receivesHooks) {
        r.everPrompted = true;
        r.doneAt.reset();
    }
    if ((oldStatus == "busy" || oldStatus == "waiting") && row.status == "idle") {
        if (!r.receivesHooks) r.doneAt = now;
        else if (r.turnOpen || !r.openTools.empty()) r.clearTurn();
    }
}

void SessionRegistryMerger::settle() {
    SessionRecord& r = record_;
    if (r.compactingSince && r.registryStatus == "idle" && r.registryStatusAt &&
        r.registryStatusAt->timeIntervalSince(*r.compactingSince) > settleMargin) {
        r.compactingSince.reset();
    }
    if (r.receivesHooks && r.registryStatus == "idle" && (r.turnOpen || !r.openTools.empty()) && r.registryStatusAt &&
        r.lastHookAt && r.registryStatusAt->timeIntervalSince(*r.lastHookAt) > settleMargin) {
        r.clearTurn();
    }
}

}  // namespace vazadar
