#include "VazadarSessions/Tracker/TrackerSnapshotBuilder.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Layout/AgentDisplayText.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"
#include "VazadarSessions/Tracker/ReadyMadeSessions.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "VazadarSessions/Tracker/SnapshotOrdering.hpp"

namespace vazadar {

namespace {

TrackerSource* sourceOf(const TrackerSnapshotBuilder::SourceList& sources, const AgentKind& kind) {
    for (const auto& [agent, source] : sources)
        if (agent == kind) return source.get();
    return nullptr;
}

}  // namespace

TrackerSnapshotBuilder::TrackerSnapshotBuilder(std::shared_ptr<SerialQueue> queue) : queue_(std::move(queue)) {}

void TrackerSnapshotBuilder::reset() {
    VAZADAR_DCHECK_ON(queue_);
    subagentOrders_.clear();
}

Date TrackerSnapshotBuilder::lastActivityDate(const SessionRecord& r) {
    Date latest = r.lastMessageAt.value_or(Date::distantPast());
    latest = std::max(latest, r.lastEventAt);
    return std::max(latest, r.startedAt.value_or(Date::distantPast()));
}

std::optional<SubagentSnapshot> TrackerSnapshotBuilder::helperSubagentSnapshot(const SessionRecord& h, const std::string& parentUID,
                                                                               Date now, const SessionTimings& timings) {
    DerivedActivity derived;
    if (h.doneAt) {
        derived.activity = SessionActivity::done;
        if (now.timeIntervalSince(*h.doneAt) >= 30) return std::nullopt;
    } else {
        derived = h.deriveActivity(now, timings);
    }
    bool tool = derived.activity == SessionActivity::tool;
    return SubagentSnapshot::make(h.key.id, parentUID, h.helperName.value_or(h.displayTitle()),
                                  std::nullopt, derived.activity, h.doneAt.value_or(h.activitySince),
                                  h.startedAt.value_or(h.firstSeenAt), tool ? derived.toolLabel : std::nullopt,
                                  tool ? derived.toolKind : std::nullopt, h.message, derived.statusDetail, h.lastEventAt,
                                  h.doneAt, 0, false, std::nullopt);
}

std::vector<SessionSnapshot> TrackerSnapshotBuilder::build(const Inputs& in, Date now) {
    VAZADAR_DCHECK_ON(queue_);
    // Helper sessions and their parents, as the sources name them.
    std::map<SessionKey, SessionKey> helperParents;
    for (const auto& [_, source] : in.sources) source->prepareSnapshots(now, helperParents);
    bool showBackground = in.showBackground;
    GridSessionOrder::KeySet pinned = in.order.userPins;
    for (const auto& key : in.topicIndex.pinnedKeys()) pinned.insert(key);

    // Visibility.
    std::set<SessionKey> parentKeys;
    for (const auto& [_, parent] : helperParents) parentKeys.insert(parent);
    // Helpers shown, by parent, in record order.
    std::map<SessionKey, std::vector<SessionKey>> helpersByParent;
    // Roots keep their record and the activity derived here for the snapshot loop.
    struct Root {
        SessionKey key;
        SessionRecord* record;
        DerivedActivity derived;
    };
    std::vector<Root> roots;
    bool hidden = false;
    for (auto& [key, r] : in.records) {
        DerivedActivity derived = r.deriveActivity(now, in.timings);
        bool recent = isActive(derived.activity) || now.timeIntervalSince(lastActivityDate(r)) <= in.recencyWindow;
        if (helperParents.contains(key)) {
            if (!r.ended && (showBackground || !r.isBackground) && (!r.forkParentSessionID || hasOwnActivity(r)) && recent)
                helpersByParent[helperParents.at(key)].push_back(key);
            continue;
        }
        if (r.forkParentSessionID || r.ended) continue;
        if (r.parentSessionID && !r.hookTitle && !r.registryName && !r.desktopTitle && !r.helperName) continue;
        if (!(recent || parentKeys.contains(key) || (!pinned.empty() && pinned.contains(SessionTracker::identityKey(r)))))
            continue;
        if (r.isBackground && !showBackground && !hidden) {
            auto* source = sourceOf(in.sources, r.key.agent);
            hidden = source && source->reportsHiddenBackground();
        }
        if (r.isBackground && !showBackground) continue;
        roots.push_back(Root{key, &r, std::move(derived)});
    }
    if (!showBackground) {
        if (hidden != reportingHiddenBackground_) {
            reportingHiddenBackground_ = hidden;
            if (hidden && in.reportHiddenBackground && in.reportHiddenBackground()) {
                // The handler may have reached the records: look them up again.
                for (auto& root : roots) {
                    root.record = &in.records[root.key];
                    root.derived = root.record->deriveActivity(now, in.timings);
                }
            }
        }
    } else {
        reportingHiddenBackground_ = false;
    }

    std::vector<SessionSnapshot> snapshots;
    size_t expected = roots.size();
    for (const auto& [_, list] : in.sourceSessions) expected += list.size();
    snapshots.reserve(expected);
    TopicIndex::OrderingInputs ordering;
    ordering.activityTimes.reserve(roots.size());
    ++snapshotPass_;
    // Roots come in key order, as do the slots: one walk finds every root's slot.
    auto slotCursor = in.slots.begin();
    for (auto& root : roots) {
        const SessionKey& key = root.key;
        SessionRecord& r = *root.record;
        SessionKey identity = SessionTracker::identityKey(r);
        if (r.doneAt) ordering.doneTimes[identity] = *r.doneAt;
        else ordering.doneTimes.erase(identity);
        if (r.lastMessageAt) ordering.messageTimes[identity] = *r.lastMessageAt;
        else ordering.messageTimes.erase(identity);
        ordering.activityTimes[std::move(identity)] = std::max(r.registryStatusAt.value_or(Date::distantPast()), r.lastEventAt);

        DerivedActivity& derived = root.derived;
        if (derived.activity != r.activity) {
            r.activity = derived.activity;
            r.activitySince = now;
        }
        std::string uid = SessionTracker::recordUID(r);
        std::vector<SubagentSnapshot> children;
        if (auto found = helpersByParent.find(key); found != helpersByParent.end())
            for (const SessionKey& helperKey : found->second)
                if (auto child = helperSubagentSnapshot(in.records[helperKey], uid, now, in.timings))
                    children.push_back(std::move(*child));
        int64_t running = 0;
        for (const auto& [_, info] : r.subagents) running += !info.doneAt;
        for (const auto& child : children) running += !child.doneAt;

        TrackerSource* source = sourceOf(in.sources, key.agent);
        bool tool = derived.activity == SessionActivity::tool;
        bool waitingPermission = derived.activity == SessionActivity::waitingPermission;
        std::string requestKey = r.identityID && *r.identityID != key.id ? SessionTracker::sessionUID(key.agent, key.host, key.id) : uid;

        std::vector<SubagentSnapshot> subagents = source ? source->subagentSnapshots(r, now) : std::vector<SubagentSnapshot>{};
        for (auto& child : children) subagents.push_back(std::move(child));
        subagents = orderSubagents(std::move(subagents), uid, now, in);

        while (slotCursor != in.slots.end() && slotCursor->first < key) ++slotCursor;
        const bool slotted = slotCursor != in.slots.end() && slotCursor->first == key;
        SessionSnapshot s = SessionSnapshot::make({
            .id = key.id,
            .identityID = r.identityID,
            .agent = key.agent,
            .host = key.host,
            .title = r.displayTitle(),
            .cwd = r.cwd,
            .model = r.model,
            .activity = derived.activity,
            .activitySince = r.activitySince,
            .toolLabel = tool ? derived.toolLabel : std::nullopt,
            .toolKind = tool ? derived.toolKind : std::nullopt,
            .messageText = r.message,
            .messageID = r.messageID,
            .statusDetail = derived.statusDetail,
            .subagentCount = running,
            .slot = slotted ? slotCursor->second : 0,
            .pid = r.pid,
            .cmuxWorkspaceID = r.cmuxWorkspaceID,
            .cmuxPanelID = r.cmuxPanelID,
            .entrypoint = r.entrypoint,
            .openURL = std::nullopt,
            .isBackground = r.isBackground,
            .receivesHooks = r.receivesHooks,
            .lastEventAt = r.lastEventAt,
            .requestText = waitingPermission && r.permission ? r.permission->requestText : std::nullopt,
            .requestShortenedBySource = waitingPermission && r.permission ? r.permission->shortenedBySource : std::nullopt,
            .qualifier = r.qualifier(now, in.expectedHookAgents.contains(key.agent)),
            .pendingApproval = in.heldApproval(requestKey, derived.activity),
            .pendingQuestion = in.heldQuestion(requestKey, derived.activity),
            .subagents = std::move(subagents),
        });
        if (source) source->decorateSnapshot(r, s);
        snapshots.push_back(std::move(s));
    }

    TrackerSource* codex = nullptr;
    for (const auto& [kind, running] : in.sources)
        if (kind == AgentKind::codex) codex = running.get();
    TrackerRemoteHooks::SnapshotInputs remote{
        [&](const SessionKey& key) { return pinned.contains(key); }, in.remoteDown, in.recencyWindow, in.timings,
        [codex](const std::string& threadID, const std::string& host) {
            return codex ? codex->nativeApproval(threadID, host) : std::nullopt;
        },
        [codex](const SessionKey& key, bool down, DerivedActivity& activity) {
            if (codex) codex->correctRemoteActivity(key.id, key.host, down, activity);
        },
        [codex](const CodexThreadState& thread, SessionActivity activity, const std::string& host, Date since) {
            return codex ? codex->remoteQuestion(thread, activity, host, since)
                         : std::optional<std::optional<PendingQuestionInfo>>{};
        }};
    in.remoteHooks.addSnapshots(snapshots, now, remote);

    // Sessions that sources deliver ready-made.
    if (in.enabled.contains(AgentKind::codex))
        if (auto found = in.sourceSessions.find(AgentKind::codex); found != in.sourceSessions.end())
            snapshots.insert(snapshots.end(), found->second.begin(), found->second.end());
    ShownRules shownRules{[&](const SessionKey& key) { return pinned.contains(key); }, now, in.recencyWindow, showBackground};
    for (const auto& kind : {AgentKind::antigravity, AgentKind::kimiCode}) {
        if (!in.enabled.contains(kind)) continue;
        if (auto found = in.sourceSessions.find(kind); found != in.sourceSessions.end())
            addReadyMadeSessions(snapshots, found->second, shownRules, ordering.doneTimes, ordering.activityTimes);
    }
    if (in.adapterSessions) addAdapterSessions(snapshots, *in.adapterSessions, shownRules);

    for (auto& s : snapshots) {
        if (s.messageText) s.messageText = AgentDisplayText::plainText(*s.messageText);
        for (auto& sub : s.subagents)
            if (sub.messageText) sub.messageText = AgentDisplayText::plainText(*sub.messageText);
    }
    const size_t added = snapshots.size();
    for (const auto& [_, source] : in.sources) {
        source->addSnapshots(snapshots, now);
        source->addOrderingTimes(ordering.doneTimes, ordering.messageTimes, ordering.activityTimes);
    }
    // Subagents of the sessions sources add keep their order between passes.
    for (size_t i = added; i < snapshots.size(); ++i) {
        SessionSnapshot& s = snapshots[i];
        if (!s.subagents.empty()) s.subagents = orderSubagents(std::move(s.subagents), s.uid(), now, in);
    }
    return finish(std::move(snapshots), now, in, std::move(ordering));
}

std::vector<SessionSnapshot> TrackerSnapshotBuilder::finish(std::vector<SessionSnapshot> snapshots, Date now, const Inputs& in,
                                                            TopicIndex::OrderingInputs ordering) {
    VAZADAR_DCHECK_ON(queue_);
    for (const auto& [_, source] : in.sources) source->addContinuityKeys(ordering.continuityKeys);
    const std::vector<int64_t> slots = in.order.sessionSlots(snapshots, now, in.lastPadInput, in.reorderOn, ordering.doneTimes,
                                                             ordering.messageTimes, ordering.activityTimes, ordering.continuityKeys);
    // The sessions mostly are the last pass's, in the same order: their slots then change in
    // place.
    auto last = in.slots.begin();
    bool sameKeys = true;
    for (size_t i = 0; i < snapshots.size(); ++i) {
        SessionSnapshot& s = snapshots[i];
        s.slot = slots[i];
        s.isPinned = !in.order.userPins.empty() && in.order.userPins.contains(GridSessionOrder::key(s));
        if (!sameKeys) continue;
        const SessionKey* key = last != in.slots.end() ? &last->first : nullptr;
        if (key && key->id == s.id && key->host == s.host && key->agent == s.agent) (last++)->second = s.slot;
        else sameKeys = false;
    }
    if (!sameKeys || last != in.slots.end()) {
        in.slots.clear();
        for (const auto& s : snapshots) {
            // Sessions mostly come in key order: the end is then the place of each.
            auto placed = in.slots.emplace_hint(in.slots.end(), SessionKey{s.agent, s.host, s.id}, s.slot);
            placed->second = s.slot;  // a repeated key takes its last slot
        }
    }
    ordering.now = now;
    ordering.lastPadInput = in.lastPadInput;
    ordering.policy = in.reorderOn;
    in.topicIndex.rebuild(snapshots, in.topicPreferences, in.retainedTopics, ordering, TopicIndex::Descriptors{});
    for (const auto& [_, source] : in.sources) source->pruneCaches();
    // Orders of parents not ordered in this pass stay while a snapshot of theirs is published
    // (a continuation's placeholder keeps the order of the session it stands for).
    std::optional<std::unordered_set<std::string>> published;
    for (auto it = subagentOrders_.begin(); it != subagentOrders_.end();) {
        ParentSubagentOrder& parent = it->second;
        if (parent.pass == snapshotPass_) {
            ++it;
            continue;
        }
        parent.since.clear();  // none of its subagents shown
        if (!published) {
            published.emplace();
            for (const auto& s : snapshots) published->insert(s.uid());
        }
        if (published->contains(it->first)) ++it;
        else it = subagentOrders_.erase(it);
    }
    sortSessionSnapshots(snapshots);
    return snapshots;
}

std::vector<SubagentSnapshot> TrackerSnapshotBuilder::orderSubagents(std::vector<SubagentSnapshot> list,
                                                                     const std::string& parentUID, Date now, const Inputs& in) {
    VAZADAR_DCHECK_ON(queue_);
    if (!in.showBackground) std::erase_if(list, [](const SubagentSnapshot& s) { return s.isBackground; });
    auto existing = subagentOrders_.find(parentUID);
    if (existing == subagentOrders_.end()) {
        if (list.empty()) return {};
        existing = subagentOrders_.try_emplace(parentUID).first;
    }
    ParentSubagentOrder& parent = existing->second;
    parent.pass = snapshotPass_;
    parent.order.reorder(list, now, in.lastPadInput);
    // Slots by id: a scan of the order while it is short, a hash beyond.
    const auto& order = parent.order.order;
    std::unordered_map<std::string_view, int64_t> index;
    if (order.size() > 32)
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i]) index[*order[i]] = static_cast<int64_t>(i);
    auto slotOf = [&](const std::string& id) -> int64_t {
        if (!index.empty()) {
            auto found = index.find(id);
            return found != index.end() ? found->second : 0;
        }
        for (size_t i = order.size(); i-- > 0;)
            if (order[i] && *order[i] == id) return static_cast<int64_t>(i);
        return 0;
    };
    for (auto& s : list) {
        auto [found, inserted] = parent.since.try_emplace(s.id, Since{s.activity, std::min(s.activitySince, now)});
        Since& since = found->second;
        if (!inserted && since.activity != s.activity) since = Since{s.activity, now};
        since.pass = snapshotPass_;
        s.activitySince = since.since;
        s.slot = slotOf(s.id);
    }
    std::erase_if(parent.since, [&](const auto& e) { return e.second.pass != snapshotPass_; });
    sortSubagentSnapshots(list);
    return list;
}

}  // namespace vazadar
