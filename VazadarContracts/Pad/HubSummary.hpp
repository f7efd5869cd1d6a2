#pragma once
// What the hub key shows: counts of all sessions, the current page and the waiting target.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/HubNavigationTarget.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

// The first waiting session of the whole list, with the grid page that holds its key.
struct HubWaitingTarget {
    std::string uid;
    std::string name;
    AgentKind agent;
    std::string host;  // "local" for a session on this machine
    int64_t page = 0;
    int64_t pageCount = 0;

    // "Page 2 of 3"; empty for fewer than two pages.
    std::string pageLabel() const;
    bool isRemote() const { return host != localHost; }

    bool operator==(const HubWaitingTarget&) const = default;
};

inline void hashInto(Hasher& h, const HubWaitingTarget& t) {
    h.combineAll(t.uid, t.name, t.agent, t.host, t.page, t.pageCount);
}

struct HubSummary {
    std::map<SessionActivity, int64_t> counts;  // distinct sessions per activity; no zero entries
    std::unordered_map<AgentKind, int64_t> agentCounts;
    std::vector<SessionActivity> pageActivities;  // sessions on the current page, in key order
    int64_t page = 0;
    int64_t pageCount = 0;
    std::string modeLabel;
    std::vector<AgentKind> pageAgents;
    std::optional<AgentKind> leadAgent;
    std::optional<std::string> firstWaitingName;  // first waiting session on the current page
    std::optional<HubWaitingTarget> waitingTarget;
    std::optional<HubNavigationTarget> globalTarget;
    std::optional<std::string> activeTopicID;
    std::optional<std::string> activeTopicName;
    bool activeTopicEmpty = false;
    std::vector<std::string> navigationUIDs;  // every uid once, in navigation order

    // The plain initializer: the nine values stored unchanged, the other fields empty.
    static HubSummary make(std::map<SessionActivity, int64_t> counts, std::vector<SessionActivity> pageActivities,
                           int64_t page, int64_t pageCount, std::string modeLabel, std::vector<AgentKind> pageAgents,
                           std::optional<AgentKind> leadAgent, std::unordered_map<AgentKind, int64_t> agentCounts,
                           std::optional<std::string> firstWaitingName);
    // The summary of a page of the grid, built from the full session list.
    static HubSummary build(std::span<const SessionSnapshot> sessions, int64_t page, std::string modeLabel);

    // waitingPermission + waitingQuestion counts.
    int64_t waitingCount() const;

    // The first waiting session in navigation order (slot, host, id).
    static std::optional<SessionSnapshot> firstWaitingSession(std::span<const SessionSnapshot> sessions);
    // The first waiting session, else the first in error, working, done, or any live one, in
    // lead order (slot, agent, host, id).
    static std::optional<SessionSnapshot> leadSession(std::span<const SessionSnapshot> sessions);

    bool operator==(const HubSummary&) const = default;
};

void hashInto(Hasher& h, const HubSummary& s);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HubWaitingTarget);
VAZADAR_STD_HASH(vazadar::HubSummary);
