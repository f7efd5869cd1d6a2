#include "VazadarSessions/Sources/KimiCode/KimiCodeTrackerSource.hpp"

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {

TrackerSourceFactory KimiCodeTrackerSource::factory(KimiCodeSource::Options options) {
    return [options](const TrackerSourceContext& context) -> std::shared_ptr<TrackerSource> {
        std::shared_ptr<KimiCodeTrackerSource> source(new KimiCodeTrackerSource(context));
        KimiCodeSource::Options own = options;
        if (context.environment) own.labelPrefix = context.environment->labelPrefix;
        source->start(std::move(own));
        return source;
    };
}

KimiCodeTrackerSource::KimiCodeTrackerSource(const TrackerSourceContext& context) : context_(context) {}

void KimiCodeTrackerSource::start(KimiCodeSource::Options options) {
    std::weak_ptr<KimiCodeTrackerSource> weak = weak_from_this();
    source_ = KimiCodeSource::create(std::move(options), [weak](const KimiCodeSource::Output& output) {
        if (auto self = weak.lock()) self->accept(output);
    });
    source_->start();
}

void KimiCodeTrackerSource::accept(const KimiCodeSource::Output& output) {
    {
        std::lock_guard guard(titlesLock_);
        titles_ = output.sidebarTitles;
    }
    std::weak_ptr<KimiCodeTrackerSource> weak = weak_from_this();
    context_.post([weak, sessions = output.sessions] {
        auto self = weak.lock();
        if (!self || !self->context_.host->isEnabled(AgentKind::kimiCode)) return;
        self->context_.publish(sessions);
    });
}

void KimiCodeTrackerSource::stop() { source_->stop(); }

bool KimiCodeTrackerSource::acceptsHookEvent(const HookEvent& event) const { return event.host == localHost; }

void KimiCodeTrackerSource::noteHookEvent(const HookEvent& event) { source_->receiveHookEvent(event); }

void KimiCodeTrackerSource::acknowledgeDone(const std::string& sessionID) { source_->acknowledge(sessionID); }

void KimiCodeTrackerSource::decide(const PendingApprovalInfo& info, bool allow,
                                   std::function<void(ApprovalDecisionOutcome)> completion) {
    source_->decideApproval(info, allow, std::move(completion));
}

void KimiCodeTrackerSource::answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                                   std::function<void(QuestionAnswerOutcome)> completion) {
    source_->answerQuestion(requestID, digest, answers, std::move(completion));
}

std::optional<std::string> KimiCodeTrackerSource::itemTitle(const std::string& sessionID) const {
    std::lock_guard guard(titlesLock_);
    auto found = titles_.find(sessionID);
    if (found == titles_.end()) return std::nullopt;
    return found->second;
}

}  // namespace vazadar
