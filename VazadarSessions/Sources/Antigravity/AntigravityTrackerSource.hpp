#pragma once
// Antigravity plugs into the tracker: an AntigravitySource runs beside it, its outputs become
// the tracker's Antigravity sessions, hook events and acknowledgements go to it, and answers
// with the "antigravity:" prefix reach its answer path.
#include <memory>

#include "VazadarSessions/Sources/Antigravity/AntigravitySource.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class AntigravityTrackerSource final : public TrackerSource,
                                       public std::enable_shared_from_this<AntigravityTrackerSource> {
public:
    // Makes a source over these options for every start of the agent.
    static TrackerSourceFactory factory(AntigravitySource::Options options);

    void stop() override;
    bool acceptsHookEvent(const HookEvent& event) const override;
    void noteHookEvent(const HookEvent& event) override;
    void acknowledgeDone(const std::string& sessionID) override;
    void setAnswersEnabled(bool enabled) override;
    std::vector<RequestHolder> holds() const override { return {RequestHolder::antigravity}; }
    void answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                std::function<void(QuestionAnswerOutcome)> completion) override;

    const std::shared_ptr<AntigravitySource>& source() const { return source_; }

private:
    explicit AntigravityTrackerSource(const TrackerSourceContext& context);
    void start(AntigravitySource::Options options);
    void accept(const AntigravitySource::Output& output);

    TrackerSourceContext context_;
    std::shared_ptr<AntigravitySource> source_;
};

}  // namespace vazadar
