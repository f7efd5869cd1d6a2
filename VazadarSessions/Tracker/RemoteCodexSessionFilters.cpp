#include "VazadarSessions/Tracker/RemoteCodexSessionFilters.hpp"

namespace vazadar {

RemoteCodexSessions remoteCodexSessions(const RemoteCodexSessions& sessions, const std::string& alias) {
    RemoteCodexSessions out;
    for (const auto& [key, session] : sessions)
        if (key.agent == AgentKind::codex && key.host == alias) out.emplace_hint(out.end(), key, session);
    return out;
}

RemoteCodexSessions workingRemoteCodexSessions(const RemoteCodexSessions& sessions) {
    RemoteCodexSessions out;
    for (const auto& [key, session] : sessions)
        if (session.thread.isWorking()) out.emplace_hint(out.end(), key, session);
    return out;
}

}  // namespace vazadar
