#pragma once
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/OpenTool.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"

namespace vazadar {

// One subagent of a session, keyed by its agent id in `SessionRecord::subagents`.
struct SubagentInfo {
    static constexpr std::string_view workflowAgentType = "workflow-subagent";
    static constexpr double stopGrace = 120;   // a running subagent seen this recently survives a parent Stop
    static constexpr double doneLinger = 30;   // a done subagent stays this long after doneAt

    std::vector<OpenTool> openTools;
    Date lastSeen;
    std::optional<std::string> agentType;
    Date startedAt;
    std::optional<std::string> latestText;
    std::optional<Date> lastMessageAt;
    std::optional<Date> doneAt;
    bool isWorkflow = false;
    std::optional<std::string> workflowRunID;
    bool hasRunningEvidence = false;
    std::optional<Date> lifecycleNotBefore;

    SubagentInfo() = default;
    // A new run first seen at `now`.
    explicit SubagentInfo(Date now) : lastSeen(now), startedAt(now) {}

    bool operator==(const SubagentInfo&) const = default;

    // Whether it stays when the parent session stops.
    bool survivesStop(Date now) const;
    // Whether it stays at a tracker tick.
    bool isRetained(Date now, const SessionTimings& timings) const;
};

}  // namespace vazadar
