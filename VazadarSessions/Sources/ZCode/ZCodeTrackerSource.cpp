#include "VazadarSessions/Sources/ZCode/ZCodeTrackerSource.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Layout/AgentDisplayText.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeTaskSnapshots.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {

TrackerSourceFactory ZCodeTrackerSource::factory(ZCodeSource::Options options) {
    return [options](const TrackerSourceContext& context) -> std::shared_ptr<TrackerSource> {
        std::shared_ptr<ZCodeTrackerSource> source(new ZCodeTrackerSource(context, options));
        source->start();
        return source;
    };
}

ZCodeTrackerSource::ZCodeTrackerSource(const TrackerSourceContext& context, ZCodeSource::Options options)
    : stateQueue_(context.stateQueue), host_(context.host), post_(context.post), options_(std::move(options)) {
    if (context.environment) {
        timings_ = context.environment->timings;
        options_.labelPrefix = context.environment->labelPrefix;
    }
}

void ZCodeTrackerSource::start() {
    source_ = ZCodeSource::create(options_, [weak = weak_from_this(), post = post_](const ZCodeSource::Output& output) {
        post([weak, output] {
            if (auto self = weak.lock()) self->accept(output);
        });
    });
    source_->start();
}

void ZCodeTrackerSource::stop() { source_->stop(); }

void ZCodeTrackerSource::accept(ZCodeSource::Output output) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!host_->isEnabled(AgentKind::zcode)) return;
    output_ = std::move(output);
    {
        std::lock_guard guard(titlesLock_);
        titles_ = zcodeTaskTitles(output_);
    }
    host_->schedulePublish();
}

void ZCodeTrackerSource::acknowledgeDone(const std::string& taskID) { source_->acknowledge(taskID); }

std::optional<std::string> ZCodeTrackerSource::itemTitle(const std::string& taskID) const {
    std::lock_guard guard(titlesLock_);
    auto found = titles_.find(taskID);
    if (found == titles_.end()) return std::nullopt;
    return found->second;
}

void ZCodeTrackerSource::addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    bool showBackground = host_->showsBackground();
    double recency = host_->recencyWindow();
    std::map<std::string, Since> shown;
    doneTimes_.clear();
    messageTimes_.clear();
    for (const auto& task : output_.tasks) {
        SessionKey key = zcodeTaskKey(task.id);
        if (!zcodeTaskIsShown(task, showBackground, host_->isPinned(key), now, recency)) continue;
        if (task.facts && task.facts->turnEndedAt) doneTimes_[task.id] = *task.facts->turnEndedAt;
        if (task.facts && task.facts->textEndedAt) messageTimes_[task.id] = *task.facts->textEndedAt;
        DerivedActivity activity = task.activity(now, output_.engine, timings_);
        Date since = now;
        if (auto known = since_.find(task.id); known != since_.end()) {
            if (known->second.activity == activity.activity) since = known->second.since;
        } else if (Date last = task.lastActivityAt(); last < now) {
            since = last;
        }
        shown[task.id] = Since{activity.activity, since};
        std::string uid = key.agent.rawValue + "/" + key.host + "/" + key.id;
        host_->noteZCodeApprovalActivity(uid, activity.activity);
        ZCodeTaskSnapshotInputs inputs{
            .activity = activity,
            .since = since,
            .pendingApproval = host_->heldApproval(uid, activity.activity),
            .subagents = task.subagents(uid, now, output_.engine, timings_),
        };
        SessionSnapshot snapshot = zcodeTaskSnapshot(task, std::move(inputs));
        if (snapshot.messageText) snapshot.messageText = AgentDisplayText::plainText(*snapshot.messageText);
        for (auto& sub : snapshot.subagents)
            if (sub.messageText) sub.messageText = AgentDisplayText::plainText(*sub.messageText);
        snapshots.push_back(std::move(snapshot));
    }
    since_ = std::move(shown);
    host_->pruneZCodeApprovalWatch();
}

void ZCodeTrackerSource::addOrderingTimes(GridSessionOrder::KeyMap<Date>& done, GridSessionOrder::KeyMap<Date>& message,
                                          GridSessionOrder::KeyMap<Date>&) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    for (const auto& [id, at] : doneTimes_) done[zcodeTaskKey(id)] = at;
    for (const auto& [id, at] : messageTimes_) message[zcodeTaskKey(id)] = at;
}

}  // namespace vazadar
