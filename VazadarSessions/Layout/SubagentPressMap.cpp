#include "VazadarSessions/Layout/SubagentPressMap.hpp"

#include <set>
#include <vector>

#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Layout/SessionOrderings.hpp"

namespace vazadar {

namespace {

std::vector<SessionSnapshot> subagentSessions(const SessionSnapshot& parent) {
    std::vector<SessionSnapshot> out;
    out.reserve(parent.subagents.size());
    for (const auto& sub : parent.subagents) out.push_back(sessionSnapshot(sub, parent));
    return out;
}

}  // namespace

void SubagentPressMap::update(std::span<const SessionSnapshot> sessions, Date at) {
    std::set<std::string> live;
    for (const auto& s : sessions) live.insert(s.uid());
    std::erase_if(parents, [&](const auto& entry) { return !live.contains(entry.first); });
    for (const auto& s : sessions) {
        const std::string uid = s.uid();
        KeyPressMap& map = parents[uid];
        const std::vector<SessionSnapshot> subs = subagentSessions(s);
        map.update(subs, at);
    }
}

std::optional<SubagentSnapshot> SubagentPressMap::subagentID(int64_t key, int64_t page, const SessionSnapshot& parent,
                                                            Date at) const {
    auto it = parents.find(parent.uid());
    if (it == parents.end()) return std::nullopt;
    const std::vector<SessionSnapshot> subs = subagentSessions(parent);
    auto found = it->second.session(key, page, subs, at);
    if (!found) return std::nullopt;
    const std::string uid = found->uid();
    for (size_t i = 0; i < subs.size(); ++i)
        if (subs[i].uid() == uid) return parent.subagents[i];
    return std::nullopt;
}

}  // namespace vazadar
