// Applying a Claude session registry row to a record.
#include "VazadarSessions/Records/RegistryRow.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

namespace {
constexpr double settleMargin = 2;  // seconds; strictly more counts
}

void SessionRecord::applyRegistry(const RegistryRow& row, bool applyStatus, Date now) {
    // Identity.
    if (row.name) registryName = row.name;
    if (row.cwd && !cwd) cwd = row.cwd;
    if (row.pid) pid = row.pid;
    if (row.entrypoint) entrypoint = row.entrypoint;
    if (row.hostSessionID) hostSessionID = row.hostSessionID;
    if (row.startedAt) startedAt = row.startedAt;

    // Background.
    bool background = row.kind == "background";
    bool backgroundChanged = background && backgroundState != row.state;
    isBackground = background;
    backgroundState = row.state;
    if (!applyStatus) return;

    // Status times.
    bool statusSame = registryStatus == row.status;
    Date statusTime = row.statusUpdatedAt.value_or(now);
    bool timeSame = registryStatusAt == row.statusUpdatedAt;
    std::optional<Date> anchor;
    if (row.statusUpdatedAt) anchor = *row.statusUpdatedAt > now ? now : *row.statusUpdatedAt;

    if (!timeSame && (!statusSame || backgroundChanged)) {
        if (lastEventAt < now) lastEventAt = now;
    } else if (timeSame && !receivesHooks) {
        Date time = now;
        if (anchor) time = *anchor;
        else if (row.startedAt) time = *row.startedAt > now ? now : *row.startedAt;
        lastEventAt = time;
        activitySince = time;
        registryAnchor = time;
    } else if (anchor && *anchor > lastEventAt) {
        if (registryAnchor && lastEventAt == *registryAnchor && activitySince == *registryAnchor) {
            activitySince = *anchor;
            registryAnchor = *anchor;
        }
        lastEventAt = *anchor;
    }

    std::optional<std::string> oldStatus = registryStatus;
    registryStatus = row.status;
    registryWaitingFor = row.waitingFor;

    if (!statusSame) {
        registryStatusAt = statusTime;
        if (oldStatus) noteTurnActivity(statusTime);
        else if (row.statusUpdatedAt) noteTurnActivity(*row.statusUpdatedAt);
        if (oldStatus) {
            if (*oldStatus == "waiting" && row.status != "waiting") {
                if (permission && !(permission->since > statusTime)) permission.reset();
                if (question && !(question->since > statusTime)) question.reset();
            }
            if (row.status == "busy" && !receivesHooks) {
                everPrompted = true;
                doneAt.reset();
            }
            if ((*oldStatus == "busy" || *oldStatus == "waiting") && row.status == "idle") {
                if (receivesHooks) {
                    if (turnOpen || !openTools.empty()) {
                        turnOpen = false;
                        openTools.clear();
                        permission.reset();
                        question.reset();
                        compactingSince.reset();
                    }
                } else {
                    doneAt = now;
                }
            }
        }
    } else {
        if (row.statusUpdatedAt) registryStatusAt = row.statusUpdatedAt;
        else if (!registryStatusAt) registryStatusAt = now;
    }

    settleAfterRegistry(now);
}

void SessionRecord::settleAfterRegistry(Date) {
    if (compactingSince && registryStatus == "idle" && registryStatusAt &&
        registryStatusAt->timeIntervalSince(*compactingSince) > settleMargin) {
        compactingSince.reset();
    }
    if (receivesHooks && registryStatus == "idle" && (turnOpen || !openTools.empty()) && registryStatusAt && lastHookAt &&
        registryStatusAt->timeIntervalSince(*lastHookAt) > settleMargin) {
        turnOpen = false;
        openTools.clear();
        permission.reset();
        question.reset();
        compactingSince.reset();
    }
}

}  // namespace vazadar
