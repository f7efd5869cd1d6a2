#pragma once
// ZCode plugs into the tracker: a ZCodeSource runs beside it, its outputs move to the state
// queue, and each publication pass shows the tasks worth showing with their held approvals,
// questions and subagents. Acknowledgements reach the source; task titles serve focusing.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeSource.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class ZCodeTrackerSource final : public TrackerSource, public std::enable_shared_from_this<ZCodeTrackerSource> {
public:
    // Makes a source over these options for every start of the agent.
    static TrackerSourceFactory factory(ZCodeSource::Options options);

    void stop() override;
    void addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now) override;
    void addOrderingTimes(GridSessionOrder::KeyMap<Date>& done, GridSessionOrder::KeyMap<Date>& message,
                          GridSessionOrder::KeyMap<Date>& signal) const override;
    void acknowledgeDone(const std::string& taskID) override;
    std::optional<std::string> itemTitle(const std::string& taskID) const override;

    // Takes an output over on the state queue; dropped while ZCode is not enabled.
    void accept(ZCodeSource::Output output);
    // State queue.
    const ZCodeSource::Output& output() const { return output_; }
    const std::shared_ptr<ZCodeSource>& source() const { return source_; }

private:
    ZCodeTrackerSource(const TrackerSourceContext& context, ZCodeSource::Options options);
    void start();

    struct Since {
        SessionActivity activity;
        Date since;
    };

    // Constant after construction.
    std::shared_ptr<ZCodeSource> source_;
    std::shared_ptr<SerialQueue> stateQueue_;
    TrackerSourceHost* host_ = nullptr;
    std::function<void(std::function<void()>)> post_;
    SessionTimings timings_;
    ZCodeSource::Options options_;

    // State queue.
    ZCodeSource::Output output_;
    std::map<std::string, Since> since_;
    // Completion and message times of the tasks shown in the last pass.
    std::map<std::string, Date> doneTimes_;
    std::map<std::string, Date> messageTimes_;

    mutable std::mutex titlesLock_;
    std::map<std::string, std::string> titles_;
};

}  // namespace vazadar
