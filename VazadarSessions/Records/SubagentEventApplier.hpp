#pragma once
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct HookEvent;
struct SessionRecord;

// Folds the hook events of one subagent into its entry in `SessionRecord::subagents`. Its
// decision events (permission, notification, elicitation) go to the parent session, marked
// with the subagent's id.
class SubagentEventApplier {
public:
    explicit SubagentEventApplier(SessionRecord& record) : record_(record) {}

    void apply(const HookEvent& event, const std::string& agentID, Date now);
    // Marks a running subagent done at `now` and drops its open tools and decisions.
    void markFinished(const std::string& agentID, Date now);
    // Drops the subagent's pending permission, and its question too when asked.
    void clearDecisions(const std::string& agentID, bool includingQuestion);

private:
    void applyDecision(const HookEvent& event, const std::string& agentID);
    void stop(const HookEvent& event, const std::string& agentID, Date now);

    SessionRecord& record_;
};

}  // namespace vazadar
