#pragma once
// The seam through which an agent source (Codex, ZCode, Antigravity, Kimi Code, outside
// adapters) plugs into the tracker. A source is built by a factory of the environment at
// every start of an agent it serves and stopped at teardown.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AgentKind.hpp"
#include "HookEvent.hpp"
#include "HookServer/DecisionOutcomes.hpp"
#include "SessionSnapshot.hpp"

namespace vazadar {

class TrackerSource {
public:
    virtual ~TrackerSource() = default;
    // Stops the source on its own queue; never waits for the tracker's state queue.
    virtual void stop() = 0;
    // A hook event of the source's agent, on the tracker's state queue.
    virtual void noteHookEvent(const HookEvent&) {}
    // Decisions and answers for requests whose id carries the source's prefix.
    virtual ApprovalDecisionOutcome decideApproval(const std::string&, bool) { return ApprovalDecisionOutcome::unknownRequest; }
};

// What a source hands back on every change: the sessions it shows. Delivered to the tracker's
// state queue; dropped when its generation is no longer current.
struct TrackerSourceContext {
    int64_t generation = 0;
    std::function<void(std::vector<SessionSnapshot>)> publish;
};

using TrackerSourceFactory = std::function<std::shared_ptr<TrackerSource>(const TrackerSourceContext&)>;

}  // namespace vazadar
