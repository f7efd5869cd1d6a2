#pragma once
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"

namespace vazadar {

struct SessionRecord;
struct SubagentInfo;

// The activity rule of a record: an ordered list of tests, the first that holds decides.
class SessionActivityDeriver {
public:
    explicit SessionActivityDeriver(const SessionRecord& record) : record_(record) {}

    DerivedActivity derive(Date now, const SessionTimings& timings) const;
    // What one subagent is doing, or nothing when the record does not know it.
    std::optional<SessionActivity> subagentActivity(const std::string& agentID) const;
    bool hasOpenQuestionTool() const;
    // Silent too long: past staleIdleAfter, or past staleBusyAfter while busy.
    bool isStale(Date now, const SessionTimings& timings) const;
    // The registry says busy and has not since the last Stop.
    bool registryBusySinceStop() const;

private:
    // A pending decision, an open question tool or the registry's waiting status.
    std::optional<DerivedActivity> waitingActivity() const;
    // The subagent seen last among those with an open tool.
    const SubagentInfo* latestSubagentWithOpenTool() const;

    const SessionRecord& record_;
};

}  // namespace vazadar
