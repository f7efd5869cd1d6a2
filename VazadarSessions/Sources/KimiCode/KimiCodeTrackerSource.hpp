#pragma once
// Kimi Code plugs into the tracker: a KimiCodeSource runs beside it, its outputs become the
// tracker's Kimi Code sessions and sidebar titles, hook events and acknowledgements go to it,
// and decisions and answers with the "kimi:" prefix reach its answer paths.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "VazadarSessions/Sources/KimiCode/KimiCodeSource.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class KimiCodeTrackerSource final : public TrackerSource, public std::enable_shared_from_this<KimiCodeTrackerSource> {
public:
    // Makes a source over these options for every start of the agent.
    static TrackerSourceFactory factory(KimiCodeSource::Options options);

    void stop() override;
    bool acceptsHookEvent(const HookEvent& event) const override;
    void noteHookEvent(const HookEvent& event) override;
    void acknowledgeDone(const std::string& sessionID) override;
    std::vector<RequestHolder> holds() const override { return {RequestHolder::kimi}; }
    void decide(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion) override;
    void answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                std::function<void(QuestionAnswerOutcome)> completion) override;
    std::optional<std::string> itemTitle(const std::string& sessionID) const override;

    const std::shared_ptr<KimiCodeSource>& source() const { return source_; }

private:
    explicit KimiCodeTrackerSource(const TrackerSourceContext& context);
    void start(KimiCodeSource::Options options);
    void accept(const KimiCodeSource::Output& output);

    TrackerSourceContext context_;
    std::shared_ptr<KimiCodeSource> source_;
    mutable std::mutex titlesLock_;
    std::map<std::string, std::string> titles_;
};

}  // namespace vazadar
