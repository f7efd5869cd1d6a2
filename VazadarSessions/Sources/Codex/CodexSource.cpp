#include "VazadarSessions/Sources/Codex/CodexSource.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Layout/AgentDisplayText.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadSnapshots.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {

TrackerSourceFactory CodexSource::factory() {
    return [](const TrackerSourceContext& context) -> std::shared_ptr<TrackerSource> {
        if (!context.environment || !context.environment->codex) return nullptr;
        std::shared_ptr<CodexSource> source(new CodexSource(context, *context.environment->codex));
        source->start();
        return source;
    };
}

CodexSource::CodexSource(const TrackerSourceContext& context, CodexAppSource::Options options)
    : stateQueue_(context.stateQueue),
      host_(context.host),
      post_(context.post),
      timings_(context.environment->timings),
      options_(std::move(options)) {
    options_.labelPrefix = context.environment->labelPrefix;
    if (auto bus = context.environment->codexDesktopBus) {
        bus->labelPrefix = context.environment->labelPrefix;
        auto host = host_;
        auto now = context.environment->now;
        if (now && !bus->now) bus->now = now;
        desktop_ = CodexDesktopTracking::create(
            std::move(*bus),
            {stateQueue_, post_, [host] { host->schedulePublish(); }, [now] { return now ? now() : Date::now(); },
             [host] { return host->recencyWindow(); },
             // The tracking object lives only as long as this source.
             [this]() -> const std::vector<CodexThreadState>& { return output_.threads; }, {}});
    }
}

void CodexSource::start() {
    app_ = CodexAppSource::create(options_, [weak = weak_from_this(), post = post_](const CodexAppSource::Output& output) {
        post([weak, output] {
            if (auto self = weak.lock()) self->accept(output);
        });
    });
    app_->start();
    if (desktop_) desktop_->start();
}

void CodexSource::stop() {
    app_->stop();
    if (desktop_) desktop_->stop();
}

void CodexSource::accept(CodexAppSource::Output output) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!host_->isEnabled(AgentKind::codex)) return;
    output_ = std::move(output);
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
        if (desktop_) desktop_->decorate(snapshot, t, now);
        if (snapshot.messageText) snapshot.messageText = AgentDisplayText::plainText(*snapshot.messageText);
        for (auto& sub : snapshot.subagents)
            if (sub.messageText) sub.messageText = AgentDisplayText::plainText(*sub.messageText);
        snapshots.push_back(std::move(snapshot));
    }
    since_ = std::move(shown);
}

std::vector<RequestHolder> CodexSource::holds() const {
    if (!desktop_) return {};
    return {RequestHolder::codexDesktop};
}

std::optional<PendingApprovalInfo> CodexSource::pendingApproval(const std::string& requestID) const {
    if (!desktop_ || requestHolder(requestID) != RequestHolder::codexDesktop) return std::nullopt;
    return desktop_->pendingApproval(requestID);
}

std::optional<PendingQuestionInfo> CodexSource::pendingQuestion(const std::string& requestID) const {
    if (!desktop_ || requestHolder(requestID) != RequestHolder::codexDesktop) return std::nullopt;
    return desktop_->pendingQuestion(requestID);
}

void CodexSource::decide(const PendingApprovalInfo& info, bool allow,
                         std::function<void(ApprovalDecisionOutcome)> completion) {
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

}  // namespace vazadar
