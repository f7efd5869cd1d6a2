#pragma once
// The Codex threads to show: which main threads, in which order, how many, and which subagent
// threads hang under each of them.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VazadarSessions/Sources/Codex/CodexThreadDisposition.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadRow.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

namespace vazadar {

// Newest first on (date, id) pairs: the later date first, equal dates the larger id first.
bool isNewer(const std::pair<Date, std::string>& a, const std::pair<Date, std::string>& b);

struct CodexThreadListInput {
    const std::map<std::string, CodexThreadState>& threads;
    const std::map<std::string, CodexThreadRow>& rows;
    CodexEngineStatus engine;
    std::optional<Date> lastRunningAt;
    const std::set<std::string>& loaded;
    const std::set<std::string>& waiting;
    double recencyWindow = 43200;
    double offlineGrace = 600;
    int maxThreads = 8;
    double childStaleAfter = 1800;
    std::function<CodexThreadDisposition(const std::string&)> classify;
};

// Copies of the shown main threads, newest first, with `nativeEngineRunning`, `subagentCount`
// and `children` filled in.
std::vector<CodexThreadState> presentedCodexThreads(const CodexThreadListInput& input, Date now);

}  // namespace vazadar
