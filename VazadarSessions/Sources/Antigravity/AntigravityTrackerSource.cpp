#include "VazadarSessions/Sources/Antigravity/AntigravityTrackerSource.hpp"

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {

TrackerSourceFactory AntigravityTrackerSource::factory(AntigravitySource::Options options) {
    return [options](const TrackerSourceContext& context) -> std::shared_ptr<TrackerSource> {
        std::shared_ptr<AntigravityTrackerSource> source(new AntigravityTrackerSource(context));
        AntigravitySource::Options own = options;
        if (context.environment) own.labelPrefix = context.environment->labelPrefix;
        source->start(std::move(own));
        return source;
    };
}

AntigravityTrackerSource::AntigravityTrackerSource(const TrackerSourceContext& context) : context_(context) {}

void AntigravityTrackerSource::start(AntigravitySource::Options options) {
    std::weak_ptr<AntigravityTrackerSource> weak = weak_from_this();
    source_ = AntigravitySource::create(std::move(options), [weak](const AntigravitySource::Output& output) {
        if (auto self = weak.lock()) self->accept(output);
    });
    source_->start();
}

void AntigravityTrackerSource::accept(const AntigravitySource::Output& output) {
    std::weak_ptr<AntigravityTrackerSource> weak = weak_from_this();
    context_.post([weak, sessions = output.sessions] {
        auto self = weak.lock();
        if (!self || !self->context_.host->isEnabled(AgentKind::antigravity)) return;
        self->context_.publish(sessions);
    });
}

void AntigravityTrackerSource::stop() { source_->stop(); }

bool AntigravityTrackerSource::acceptsHookEvent(const HookEvent& event) const { return event.host == localHost; }

void AntigravityTrackerSource::noteHookEvent(const HookEvent& event) { source_->receiveHookEvent(event); }

void AntigravityTrackerSource::acknowledgeDone(const std::string& sessionID) { source_->acknowledge(sessionID); }

void AntigravityTrackerSource::setAnswersEnabled(bool enabled) { source_->setAnswersEnabled(enabled); }

void AntigravityTrackerSource::answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                                      std::function<void(QuestionAnswerOutcome)> completion) {
    source_->answer(requestID, answers, digest, std::move(completion));
}

}  // namespace vazadar
