#include "VazadarSessions/Sources/Codex/CodexSource.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Layout/AgentDisplayText.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopThreadTargets.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadSnapshots.hpp"
#include "VazadarSessions/Tracker/RemoteCodexSessionFilters.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {

TrackerSourceFactory CodexSource::factory() { return factory(std::make_shared<CodexApprovalFences>()); }

TrackerSourceFactory CodexSource::factory(std::shared_ptr<CodexApprovalFences> fences) {
    return [fences](const TrackerSourceContext& context) -> std::shared_ptr<TrackerSource> {
        if (!context.environment || !context.environment->codex) return nullptr;
        std::shared_ptr<CodexSource> source(new CodexSource(context, *context.environment->codex, fences));
        source->start();
        return source;
    };
}

CodexSource::CodexSource(const TrackerSourceContext& context, CodexAppSource::Options options,
                         std::shared_ptr<CodexApprovalFences> fences)
    : stateQueue_(context.stateQueue),
      host_(context.host),
      post_(context.post),
      timings_(context.environment->timings),
      options_(std::move(options)),
      now_(context.environment->now ? context.environment->now : [] { return Date::now(); }) {
    options_.labelPrefix = context.environment->labelPrefix;
    CodexApprovalSources::Settings settings;
    settings.local = context.environment->codexApprovals;
    if (settings.local) settings.local->labelPrefix = context.environment->labelPrefix;
    settings.remote = context.environment->remoteCodexApprovals;
    settings.fences = std::move(fences);
    settings.post = context.post;
    TrackerSourceHost* host = context.host;
    settings.log = [host](const std::string& line) { host->logDiagnostic(line); };
    settings.actionsEnabled = [host] { return host->codexDecisionsOn(); };
    approvals_ = std::make_shared<CodexApprovalSources>(std::move(settings));
    if (auto bus = context.environment->codexDesktopBus) {
        bus->labelPrefix = context.environment->labelPrefix;
        auto now = context.environment->now;
        if (now && !bus->now) bus->now = now;
        desktop_ = CodexDesktopTracking::create(
            std::move(*bus),
            {stateQueue_, post_, [host] { host->schedulePublish(); }, [now] { return now ? now() : Date::now(); },
             [host] { return host->recencyWindow(); },
             // The tracking object lives only as long as this source.
             [this]() -> const std::vector<CodexThreadState>& { return output_.threads; },
             [host](const std::string& line) { host->logDiagnostic(line); },
             [host] {
                 // Threads of remote hosts that are connected and not marked down.
                 std::vector<std::pair<std::string, CodexThreadState>> threads;
                 const auto& connected = host->connectedRemoteHosts();
                 for (const auto& [key, session] : host->remoteSessions())
                     if (key.agent == AgentKind::codex && connected.contains(key.host) && !host->isRemoteHostDown(key.host))
                         threads.emplace_back(key.host, session.thread);
                 return threads;
             }});
    }
}

// Start order: the app source, the remote approval sources, the local approval source with its
// first watch, then the desktop bus.
void CodexSource::start() {
    std::weak_ptr<CodexSource> weak = weak_from_this();
    approvals_->setChanged([weak](const std::string& host) {
        if (auto self = weak.lock()) self->acceptApprovals(host);
    });
    app_ = CodexAppSource::create(options_, [weak, post = post_](const CodexAppSource::Output& output) {
        post([weak, output] {
            if (auto self = weak.lock()) self->accept(output);
        });
    });
    app_->start();
    post_([weak] {
        if (auto self = weak.lock()) self->syncRemoteApprovals();
    });
    approvals_->startLocal(options_.home);
    post_([weak] {
        if (auto self = weak.lock()) self->watchLocalApprovals();
    });
    if (desktop_) desktop_->start();
}

// Stop order: the remote approval sources, the desktop bus, the local approval source (its
// fingerprints kept), the app source.
void CodexSource::stop() {
    stateQueue_->sync([&] { approvals_->stopRemote(); });
    if (desktop_) {
        desktop_->stop();
        host_->logDiagnostic("desktop bus: stopped");
    }
    approvals_->stopLocal();
    app_->stop();
}

std::vector<RequestHolder> CodexSource::holds() const {
    std::vector<RequestHolder> out{RequestHolder::codexAppServer};
    if (desktop_) out.push_back(RequestHolder::codexDesktop);
    return out;
}

std::optional<PendingApprovalInfo> CodexSource::pendingApproval(const std::string& requestID) const {
    RequestHolder holds = requestHolder(requestID);
    if (holds == RequestHolder::codexAppServer) return approvals_->pendingApproval(requestID);
    if (holds == RequestHolder::codexDesktop && desktop_) return desktop_->pendingApproval(requestID);
    return std::nullopt;
}

std::optional<PendingQuestionInfo> CodexSource::pendingQuestion(const std::string& requestID) const {
    if (!desktop_ || requestHolder(requestID) != RequestHolder::codexDesktop) return std::nullopt;
    return desktop_->pendingQuestion(requestID);
}

bool CodexSource::canDecide(const PendingApprovalInfo& info) {
    if (info.appServerTarget) return approvals_->canDecide(info);
    return desktop_ && info.desktopTarget && desktop_->pendingApproval(info.requestID).has_value();
}

void CodexSource::decide(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion) {
    if (info.appServerTarget) return approvals_->decide(info, allow, std::move(completion));
    if (!desktop_ || !info.desktopTarget) return completion(ApprovalDecisionOutcome::unknownRequest);
    desktop_->decide(info, allow, std::move(completion));
}

void CodexSource::answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                         std::function<void(QuestionAnswerOutcome)> completion) {
    if (!desktop_ || requestHolder(requestID) != RequestHolder::codexDesktop)
        return completion(QuestionAnswerOutcome::unknownRequest);
    desktop_->answer(requestID, digest, answers, std::move(completion));
}

void CodexSource::setAnswersEnabled(bool enabled) {
    if (!desktop_) return;
    post_([weak = std::weak_ptr<CodexDesktopTracking>(desktop_), enabled] {
        if (auto desktop = weak.lock()) desktop->setAnswersEnabled(enabled);
    });
}

void CodexSource::acceptApprovals(const std::string& host) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (host == localHost) {
        if (!host_->isEnabled(AgentKind::codex)) return;
        // The threads the app-server has loaded count as natively followed.
        auto output = approvals_->output(std::string(localHost));
        app_->setNativeLoadedThreadIDs(output ? output->loadedThreadIDs : std::set<std::string>{});
    }
    host_->schedulePublish();
}

void CodexSource::watchLocalApprovals() {
    VAZADAR_DCHECK_ON(stateQueue_);
    approvals_->watchLocal(CodexApprovalSources::localWatch(output_.threads, now_(), host_->recencyWindow()));
}

void CodexSource::syncRemoteApprovals() {
    VAZADAR_DCHECK_ON(stateQueue_);
    approvals_->syncRemote(host_->isEnabled(AgentKind::codex) ? host_->connectedRemoteHosts() : std::set<std::string>{});
    watchRemoteApprovals();
}

void CodexSource::watchRemoteApprovals() {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::map<std::string, CodexApprovalSources::Watch> watches;
    for (const auto& alias : approvals_->remoteHosts()) {
        auto sessions = remoteCodexSessions(host_->remoteSessions(), alias);
        auto& watch = watches[alias];
        for (const auto& [key, session] : sessions) watch.tracked.insert(key.id);
        for (const auto& [key, session] : workingRemoteCodexSessions(sessions)) watch.active.insert(key.id);
    }
    approvals_->watchRemote(watches);
}

void CodexSource::remoteHostsChanged() {
    syncRemoteApprovals();
    if (desktop_) desktop_->refreshTargets();
}

void CodexSource::remoteSessionsChanged() {
    watchRemoteApprovals();
    if (desktop_) desktop_->refreshTargets();
}

void CodexSource::correctRemoteActivity(const std::string& threadID, const std::string& host, bool hostDown,
                                        DerivedActivity& activity) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (desktop_) desktop_->correctActivity(threadID, desktopHostID(host), activity);
    approvals_->correctActivity(threadID, host, hostDown, activity);
}

std::optional<std::optional<PendingQuestionInfo>> CodexSource::remoteQuestion(const CodexThreadState& thread,
                                                                             SessionActivity activity,
                                                                             const std::string& host, Date since) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!desktop_) return std::nullopt;
    return desktop_->question(thread, activity, host, since, now_());
}

std::optional<PendingApprovalInfo> CodexSource::nativeApproval(const std::string& threadID, const std::string& host) const {
    VAZADAR_DCHECK_ON(stateQueue_);
    return approvals_->route(threadID, host);
}

void CodexSource::accept(CodexAppSource::Output output) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!host_->isEnabled(AgentKind::codex)) return;
    output_ = std::move(output);
    watchLocalApprovals();
    if (desktop_) desktop_->refreshTargets();
    host_->schedulePublish();
}

bool CodexSource::acceptsHookEvent(const HookEvent& event) const { return event.host == localHost; }

void CodexSource::noteHookEvent(const HookEvent& event) { app_->receiveHook(event); }

void CodexSource::tick(Date) {
    VAZADAR_DCHECK_ON(stateQueue_);
    // Threads age out of the desktop targets between outputs too.
    if (desktop_) desktop_->refreshTargets();
}

void CodexSource::setHooksInstalled(bool installed) {
    VAZADAR_DCHECK_ON(stateQueue_);
    hooksExpected_ = installed;
    app_->setHooksInstalled(installed);
}

std::optional<Date> CodexSource::unhookedTurnSince() const { return output_.unhookedTurnSince; }

void CodexSource::acknowledgeDone(const std::string& sessionID) {
    VAZADAR_DCHECK_ON(stateQueue_);
    for (auto& thread : output_.threads) {
        if (thread.id != sessionID) continue;
        thread.doneAt.reset();
        break;
    }
    app_->clearDone(sessionID);
}

void CodexSource::addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::map<std::string, Since> shown;
    for (const auto& t : output_.threads) {
        SessionKey key{AgentKind::codex, std::string(localHost), t.id};
        bool visible = host_->isPinned(key) || t.isWorking() || (desktop_ && desktop_->hasPendingRequest(t.id)) ||
                       now.timeIntervalSince(t.recency()) <= host_->recencyWindow();
        if (!visible) continue;
        DerivedActivity activity = codexLocalActivity(t, output_.engine, now, timings_);
        approvals_->correctActivity(t.id, std::string(localHost), false, activity);
        if (desktop_) desktop_->correctActivity(t.id, std::string(localHost), activity);
        Date since = now;
        if (auto known = since_.find(t.id); known != since_.end()) {
            if (known->second.activity == activity.activity) since = known->second.since;
        } else if (t.lastRecordAt && *t.lastRecordAt < now) {
            since = *t.lastRecordAt;
        }
        shown[t.id] = Since{activity.activity, since};
        CodexThreadSnapshotInputs inputs{output_.engine, timings_, since, hooksExpected_};
        SessionSnapshot snapshot = codexLocalSnapshot(t, activity, inputs, now);
        if (auto approval = approvals_->route(t.id, std::string(localHost))) snapshot.pendingApproval = std::move(approval);
        if (desktop_) desktop_->decorate(snapshot, t, now);
        if (snapshot.messageText) snapshot.messageText = AgentDisplayText::plainText(*snapshot.messageText);
        for (auto& sub : snapshot.subagents)
            if (sub.messageText) sub.messageText = AgentDisplayText::plainText(*sub.messageText);
        snapshots.push_back(std::move(snapshot));
    }
    since_ = std::move(shown);
}

}  // namespace vazadar
