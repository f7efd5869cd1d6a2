// The publish step: rows, hook states and server items become the ordered snapshots and the
// sidebar titles.
#include <algorithm>

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadList.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeSource.hpp"

namespace vazadar {

namespace {

constexpr double hookWindow = 30;
constexpr double doneWindow = 180;
constexpr double streamingWindow = 1.5;
constexpr double startingWindow = 0.5;

std::string trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    size_t start = text.find_first_not_of(space);
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(space);
    return std::string(text.substr(start, end - start + 1));
}

SessionSnapshot baseSnapshot(const std::string& id, std::string title, SessionActivity activity, Date since, Date last) {
    return SessionSnapshot::make(SessionSnapshot::Init{
        .id = id,
        .agent = AgentKind::kimiCode,
        .host = std::string(localHost),
        .title = std::move(title),
        .activity = activity,
        .activitySince = since,
        .subagentCount = 0,
        .slot = 0,
        .entrypoint = "kimi-code",
        .openURL = std::nullopt,
        .isBackground = false,
        .receivesHooks = false,
        .lastEventAt = last,
        .subagents = std::vector<SubagentSnapshot>{},
    });
}

}  // namespace

bool KimiCodeSource::isTurnStale(const KimiCodeSession& s, const HookState* hook, Date now) const {
    if (!s.response.turnOpen) return false;
    if (!s.wireWrittenAt || now.timeIntervalSince(*s.wireWrittenAt) <= options_.staleTurnAfter) return false;
    if (hook && now.timeIntervalSince(hook->receivedAt) <= hookWindow) return false;
    if (serverPendingApprovals_.contains(s.id) || serverPendingQuestions_.contains(s.id)) return false;
    for (const auto& [owner, running] : serverRunningSessions_)
        if (running.contains(s.id)) return false;
    return true;
}

int64_t KimiCodeSource::currentGeneration(const std::string& owner) const {
    if (auto client = serverClients_.find(owner); client != serverClients_.end()) return client->second->generation();
    if (auto known = serverGenerations_.find(owner); known != serverGenerations_.end()) return known->second;
    return 1;
}

void KimiCodeSource::applyPendingItems(const std::string& id, SessionActivity& activity, SessionSnapshot& snapshot,
                                       Date now) const {
    bool ambiguous = ambiguousSessions_.contains(id) || sessionRegistry_.hasMultipleOwners(id);
    if (auto approval = serverPendingApprovals_.find(id); approval != serverPendingApprovals_.end()) {
        activity = SessionActivity::waitingPermission;
        if (ambiguous) return;
        auto info = approval->second.approval.pendingApprovalInfo(approval->second.owner,
                                                                  currentGeneration(approval->second.owner));
        if (info && now.timeIntervalSince(info->requestedAt) <= info->maxAgeSeconds) snapshot.pendingApproval = info;
    } else if (auto question = serverPendingQuestions_.find(id); question != serverPendingQuestions_.end()) {
        activity = SessionActivity::waitingQuestion;
        if (ambiguous) return;
        snapshot.pendingQuestion = question->second.question.pendingQuestionInfo(question->second.owner,
                                                                                 currentGeneration(question->second.owner));
    }
}

void KimiCodeSource::publish() {
    VAZADAR_DCHECK_ON(queue_);
    const Date now = options_.now();
    std::vector<const KimiCodeSession*> ordered;
    for (const auto& [id, s] : rows_) ordered.push_back(&s);
    std::ranges::sort(ordered, [](const KimiCodeSession* a, const KimiCodeSession* b) {
        return isNewer({a->updatedAt, a->id}, {b->updatedAt, b->id});
    });

    Output output;
    int64_t recent = 0;
    for (const KimiCodeSession* s : ordered) {
        auto hookEntry = hooks_.find(s->id);
        const HookState* hook = hookEntry != hooks_.end() ? &hookEntry->second : nullptr;
        const bool readable = readable_ && !unreadable_.contains(s->id);
        SessionActivity activity = SessionActivity::offline;
        bool stale = false;
        if (readable) {
            activity = s->response.activity;
            bool skipAdjustments = false;
            if (hook && now.timeIntervalSince(hook->receivedAt) <= hookWindow) {
                if (hook->waiting) {
                    activity = *hook->waiting;
                } else if (hook->compacting) {
                    activity = SessionActivity::compacting;
                    skipAdjustments = true;
                } else if (hook->activity) {
                    activity = *hook->activity;
                }
            }
            if (!skipAdjustments) {
                if (activity == SessionActivity::done) {
                    if (acknowledged_.contains(s->id)) activity = SessionActivity::idle;
                    else if (auto done = doneAt_.find(s->id); done != doneAt_.end())
                        activity = now.timeIntervalSince(done->second) < doneWindow ? SessionActivity::done
                                                                                     : SessionActivity::idle;
                } else if (activity == SessionActivity::streaming) {
                    if (s->response.textChangedAt && now.timeIntervalSince(*s->response.textChangedAt) > streamingWindow)
                        activity = SessionActivity::thinking;
                } else if (activity == SessionActivity::starting) {
                    auto first = firstObserved_.find(s->id);
                    Date start = first != firstObserved_.end() ? first->second : now;
                    activity = now.timeIntervalSince(start) < startingWindow ? SessionActivity::starting
                                                                             : SessionActivity::idle;
                }
            }
            if (s->response.turnOpen) {
                stale = isTurnStale(*s, hook, now);
                if (stale) activity = SessionActivity::idle;
            }
        }
        SessionSnapshot snapshot = baseSnapshot(s->id, s->title, activity, now, now);
        applyPendingItems(s->id, activity, snapshot, now);

        bool live = readable && ((s->response.turnOpen && !stale) || activity == SessionActivity::waitingPermission ||
                                 activity == SessionActivity::waitingQuestion || activity == SessionActivity::compacting);
        Date lastSeen = std::max(hook ? hook->receivedAt : Date::distantPast(), s->updatedAt);
        if (!live) {
            if (now.timeIntervalSince(lastSeen) > options_.recencyWindow || recent >= options_.maxSessions) continue;
            ++recent;
        }
        Date since = now;
        if (auto known = activitySince_.find(s->id); known != activitySince_.end()) {
            if (known->second.activity == activity) since = known->second.since;
        } else {
            since = std::min(lastSeen, now);
        }
        activitySince_[s->id] = Since{activity, since};

        snapshot.activity = activity;
        snapshot.activitySince = since;
        snapshot.cwd = s->cwd;
        snapshot.model = hook ? hook->model : std::nullopt;
        if (activity == SessionActivity::tool) {
            snapshot.toolLabel = s->response.toolLabel ? s->response.toolLabel : (hook ? hook->toolLabel : std::nullopt);
            snapshot.toolKind = s->response.toolKind ? s->response.toolKind : (hook ? hook->toolKind : std::nullopt);
        }
        if (readable) {
            snapshot.messageText = s->response.messageText;
            snapshot.messageID = s->response.messageID;
        }
        if (activity == SessionActivity::error) snapshot.statusDetail = "Kimi Code execution failed";
        snapshot.receivesHooks = hook != nullptr;
        snapshot.lastEventAt = lastSeen;
        output.sessions.push_back(std::move(snapshot));
    }

    std::set<std::string> serverOnly;
    for (const auto& [id, entry] : serverPendingApprovals_)
        if (!rows_.contains(id)) serverOnly.insert(id);
    for (const auto& [id, entry] : serverPendingQuestions_)
        if (!rows_.contains(id)) serverOnly.insert(id);
    for (const auto& id : serverOnly) {
        firstObserved_.try_emplace(id, now);
        std::optional<Date> created;
        if (auto a = serverPendingApprovals_.find(id); a != serverPendingApprovals_.end()) created = a->second.approval.createdDate;
        else created = serverPendingQuestions_.at(id).question.createdDate;
        auto item = serverSessionItems_.find(id);
        const KimiServerSessionItem* listed = item != serverSessionItems_.end() ? &item->second : nullptr;
        std::string title = listed && listed->title ? trimmed(*listed->title) : std::string();
        if (title.empty()) title = std::string(AgentKind::kimiCode.displayName());
        Date first = firstObserved_.at(id);
        Date since = created.value_or(first);
        Date last = listed && listed->updatedAt ? *listed->updatedAt : first;
        SessionActivity activity = SessionActivity::idle;
        SessionSnapshot snapshot = baseSnapshot(id, std::move(title), activity, since, last);
        applyPendingItems(id, activity, snapshot, now);
        snapshot.activity = activity;
        if (listed) snapshot.cwd = listed->cwd;
        output.sessions.push_back(std::move(snapshot));
    }

    auto keep = [&](const std::string& id) {
        return rows_.contains(id) || serverPendingApprovals_.contains(id) || serverPendingQuestions_.contains(id) ||
               serverSessionItems_.contains(id);
    };
    std::erase_if(activitySince_, [&](const auto& e) { return !keep(e.first); });
    std::erase_if(firstObserved_, [&](const auto& e) { return !keep(e.first); });

    for (const auto& snapshot : output.sessions) {
        if (auto item = serverSessionItems_.find(snapshot.id);
            item != serverSessionItems_.end() && item->second.title && !item->second.title->empty()) {
            output.sidebarTitles[snapshot.id] = *item->second.title;
        } else if (auto row = rows_.find(snapshot.id); row != rows_.end() && row->second.kimiTitle) {
            output.sidebarTitles[snapshot.id] = *row->second.kimiTitle;
        }
    }

    if (previous_ && *previous_ == output) return;
    previous_ = output;
    if (onChange_) onChange_(output);
}

}  // namespace vazadar
