#pragma once
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/SessionQualifier.hpp"

namespace vazadar {

struct SessionRecord;

// What a record shows beside its activity: its title, qualifier and subagent count.
class SessionPresentation {
public:
    explicit SessionPresentation(const SessionRecord& record) : record_(record) {}

    // The first non-blank of the registry, desktop, custom, hook and AI titles, else the
    // last folder of cwd, else "Session " and the id's first graphemes.
    std::string displayTitle() const;
    std::optional<SessionQualifier> qualifier(Date now, bool hooksExpected) const;
    // Subagents not done yet.
    int runningSubagentCount() const;
    // "1 agent", "N agents", or nothing when no subagent runs.
    std::optional<std::string> subagentCountText() const;
    // "1 agent", "N agents", or nothing for none.
    static std::optional<std::string> agentCountText(int count);

private:
    const SessionRecord& record_;
};

}  // namespace vazadar
