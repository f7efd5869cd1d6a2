#include "VazadarSessions/Records/SessionRecord.hpp"

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

SessionRecord::SessionRecord(SessionKey k, Date now)
    : key(std::move(k)), firstSeenAt(now), lastEventAt(now), activity(SessionActivity::idle), activitySince(now) {}

std::string secondsText(Date date) {
    return formatSeconds(date.secondsSinceReferenceDate);
}

void SessionRecord::noteAnyActivity(Date at) {
    if (!anyActivityAt || *anyActivityAt < at) anyActivityAt = at;
}

void SessionRecord::noteTurnActivity(Date at) {
    if (!turnActivityAt || *turnActivityAt < at) turnActivityAt = at;
}

void SessionRecord::closeOpenTool(const std::optional<std::string>& toolUseID, const std::optional<std::string>& toolName) {
    if (toolUseID) {
        bool any = false;
        for (const auto& tool : openTools)
            if (tool.id == *toolUseID) any = true;
        if (any) {
            removeOpenTools(*toolUseID);
            return;
        }
    }
    if (toolName) {
        for (auto it = openTools.rbegin(); it != openTools.rend(); ++it) {
            if (it->name == *toolName) {
                openTools.erase(std::next(it).base());
                return;
            }
        }
    }
}

void SessionRecord::removeOpenTools(const std::string& id) {
    std::erase_if(openTools, [&](const OpenTool& t) { return t.id == id; });
}

bool anyBackgroundClaudeRecord(const std::vector<SessionRecord>& records) {
    for (const auto& r : records)
        if (r.isBackground && r.key.agent.rawValue == "claude-code") return true;
    return false;
}

namespace {
template <class Map>
std::vector<std::string> forkParents(const Map& records) {
    std::vector<std::string> out;
    for (const auto& [key, record] : records)
        if (record.forkParentSessionID) out.push_back(*record.forkParentSessionID);
    return out;
}
}  // namespace

std::vector<std::string> forkParentSessionIDs(const std::unordered_map<SessionKey, SessionRecord>& records) {
    return forkParents(records);
}
std::vector<std::string> forkParentSessionIDs(const std::map<SessionKey, SessionRecord>& records) {
    return forkParents(records);
}

}  // namespace vazadar
