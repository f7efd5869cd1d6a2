#include "Vazadar/VazadarApp/SessionFocus/TerminalFocusRequest.hpp"

namespace vazadar {

std::optional<TerminalFocusRequest> TerminalFocusRequest::fromSnapshot(const SessionSnapshot& snapshot) {
    if (!snapshot.isLocal()) return std::nullopt;
    bool codex = snapshot.agent == AgentKind::codex;
    if (!codex && snapshot.agent != AgentKind::claudeCode) return std::nullopt;
    TerminalFocusRequest request{.cmuxWorkspaceID = snapshot.cmuxWorkspaceID, .cmuxPanelID = snapshot.cmuxPanelID};
    if (!snapshot.pid) {
        if (!codex) return std::nullopt;
        request.codexSessionID = snapshot.id;
        return request;
    }
    if (*snapshot.pid < 2) return std::nullopt;
    request.pid = snapshot.pid;
    return request;
}

}  // namespace vazadar
