#include "VazadarContracts/Session/SubagentSessionSnapshot.hpp"

namespace vazadar {

SessionSnapshot sessionSnapshot(const SubagentSnapshot& subagent, const SessionSnapshot& parent) {
    SessionSnapshot s;
    s.id = subagent.uid();
    s.agent = parent.agent;
    s.host = parent.host;
    s.title = subagent.name;
    s.model = subagent.detail ? subagent.detail : subagent.agentType;
    s.activity = subagent.activity;
    s.activitySince = subagent.activitySince;
    s.toolLabel = subagent.toolLabel;
    s.toolKind = subagent.toolKind;
    s.messageText = subagent.messageText;
    s.statusDetail = subagent.statusDetail ? subagent.statusDetail
                     : subagent.activity == SessionActivity::thinking ? subagent.detail
                                                                      : std::nullopt;
    s.subagentCount = 0;
    s.slot = subagent.slot;
    s.isBackground = subagent.isBackground;
    s.receivesHooks = false;
    s.lastEventAt = subagent.lastActivityAt;
    return s;
}

}  // namespace vazadar
