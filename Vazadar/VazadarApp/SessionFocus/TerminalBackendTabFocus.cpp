#include "Vazadar/VazadarApp/SessionFocus/TerminalBackendTabFocus.hpp"

namespace vazadar {

TerminalBackendTabFocus::TerminalBackendTabFocus(TerminalTools tools, std::shared_ptr<HostAppActivator> activator)
    : activator_(activator ? std::move(activator) : std::make_shared<HostAppActivator>()),
      focus_(std::move(tools), [activator = activator_](int32_t pid) { return activator->activateHost(pid); }) {}

TerminalFocusOutcome TerminalBackendTabFocus::focus(const TerminalFocusRequest& request,
                                                    const std::function<bool()>& cancelled) {
    return focus_.focus(request.pid, request.codexSessionID, request.cmuxWorkspaceID, request.cmuxPanelID, cancelled);
}

}  // namespace vazadar
