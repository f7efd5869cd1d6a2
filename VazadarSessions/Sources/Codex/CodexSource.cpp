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
}

void CodexSource::start() {
    app_ = CodexAppSource::create(options_, [weak = weak_from_this(), post = post_](const CodexAppSource::Output& output) {
        post([weak, output] {
            if (auto self = weak.lock()) self->accept(output);
        });
    });
    app_->start();
}

void CodexSource::stop() { app_->stop(); }

void CodexSource::accept(CodexAppSource::Output output) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!host_->isEnabled(AgentKind::codex)) return;
    output_ = std::move(output);
    host_->schedulePublish();
}

bool CodexSource::acceptsHookEvent(const HookEvent& event) const { return event.host == localHost; }

void CodexSource::noteHookEvent(const HookEvent& event) { app_->receiveHook(event); }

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
        bool visible = host_->isPinned(key) || t.isWorking() ||
                       now.timeIntervalSince(t.recency()) <= host_->recencyWindow();
        if (!visible) continue;
        DerivedActivity activity = codexLocalActivity(t, output_.engine, now, timings_);
        Date since = now;
        if (auto known = since_.find(t.id); known != since_.end()) {
            if (known->second.activity == activity.activity) since = known->second.since;
        } else if (t.lastRecordAt && *t.lastRecordAt < now) {
            since = *t.lastRecordAt;
        }
        shown[t.id] = Since{activity.activity, since};
        CodexThreadSnapshotInputs inputs{output_.engine, timings_, since, hooksExpected_};
        SessionSnapshot snapshot = codexLocalSnapshot(t, activity, inputs, now);
        if (snapshot.messageText) snapshot.messageText = AgentDisplayText::plainText(*snapshot.messageText);
        for (auto& sub : snapshot.subagents)
            if (sub.messageText) sub.messageText = AgentDisplayText::plainText(*sub.messageText);
        snapshots.push_back(std::move(snapshot));
    }
    since_ = std::move(shown);
}

}  // namespace vazadar
