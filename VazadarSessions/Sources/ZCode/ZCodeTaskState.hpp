#pragma once
// One followed ZCode task: its task-index row, its session facts and the source's own marks,
// and what the keypad shows of it. Pure functions of the state, the time and the engine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeEngineStatus.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeSessionFacts.hpp"

namespace vazadar {

struct ZCodeTaskState {
    std::string id{};
    Date firstSeenAt{};
    std::optional<std::string> indexTitle{};
    std::optional<std::string> workspacePath{};
    std::optional<std::string> indexModel{};
    bool unread = false;
    bool isBackground = false;
    std::optional<Date> createdAt{};
    std::optional<Date> indexUpdatedAt{};
    std::optional<ZCodeSessionFacts> facts{};
    // The turn id when the user last read or acknowledged the task.
    std::optional<std::string> acknowledgedTurn{};
    // The turn ended at or after the source started.
    bool endedWhileWatched = false;
    // Open child turns that started with the running engine; 0 while it does not run.
    int64_t subagentCount = 0;

    bool turnIsOpen() const { return facts && facts->turnIsOpen(); }

    DerivedActivity activity(Date now, const ZCodeEngineStatus& engine, const SessionTimings& timings) const;
    // The index title, else the session title.
    std::optional<std::string> title() const;
    // The title's first line, else the working folder's name, else "ZCode " and the id's tail.
    std::string displayTitle() const;
    std::optional<std::string> workspaceDirectory() const;
    std::optional<std::string> modelName() const;
    Date lastActivityAt() const;
    // "1 agent", "3 agents"; nothing for none.
    std::optional<std::string> agentsText() const;
    std::vector<SubagentSnapshot> subagents(const std::string& parentUID, Date now, const ZCodeEngineStatus& engine,
                                            const SessionTimings& timings) const;

    bool operator==(const ZCodeTaskState&) const = default;
};

// The snapshot of a running or recently ended child; nothing for any other.
std::optional<SubagentSnapshot> zcodeSubagentSnapshot(const ZCodeChildFacts& child, const std::string& parentUID,
                                                      Date now, const ZCodeEngineStatus& engine,
                                                      const SessionTimings& timings);

// The latest date; nothing for an empty list.
std::optional<Date> latestDate(const std::vector<Date>& dates);

}  // namespace vazadar
