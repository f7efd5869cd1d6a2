#include "VazadarIntegration/Terminal/TerminalTabFocus.hpp"

#include "VazadarIntegration/Terminal/AgentProcessLookup.hpp"
#include "VazadarIntegration/Terminal/TerminalBackend.hpp"

namespace vazadar {

TerminalTabFocus::TerminalTabFocus(TerminalTools tools, RaiseWindow raiseWindow)
    : tools_(std::move(tools)), raiseWindow_(std::move(raiseWindow)) {}

std::optional<TerminalPane> TerminalTabFocus::paneOf(int32_t agentPID, const std::optional<std::string>& cmuxWorkspaceID,
                                                     const std::optional<std::string>& cmuxPanelID) {
    if (cmuxWorkspaceID && cmuxPanelID)
        return TerminalPane{TerminalPane::Kind::cmux, *cmuxPanelID, {}, *cmuxWorkspaceID};
    auto environment = AgentProcessLookup::inheritedEnvironment(agentPID, TerminalPane::environmentKeys());
    if (!environment) return std::nullopt;
    return TerminalPane::fromEnvironment(*environment);
}

TerminalFocusOutcome TerminalTabFocus::focus(std::optional<int32_t> pid, const std::optional<std::string>& codexSessionID,
                                             const std::optional<std::string>& cmuxWorkspaceID,
                                             const std::optional<std::string>& cmuxPanelID, const Cancelled& cancelled) {
    auto isCancelled = [&] { return cancelled && cancelled(); };
    if (isCancelled()) return TerminalFocusOutcome::unsupported;
    auto agent = AgentProcessLookup::agentProcessID(pid, codexSessionID, cancelled);
    if (!agent || *agent <= 1) return TerminalFocusOutcome::unsupported;
    auto pane = paneOf(*agent, cmuxWorkspaceID, cmuxPanelID);
    if (!pane) return TerminalFocusOutcome::unsupported;
    auto backend = TerminalBackend::make(*pane, tools_, *agent);
    if (!backend) return TerminalFocusOutcome::unsupported;
    if (isCancelled()) return TerminalFocusOutcome::notFound;
    auto selection = backend->select(cancelled);
    if (selection.outcome != TerminalFocusOutcome::focused) return selection.outcome;
    if (isCancelled()) return TerminalFocusOutcome::notFound;
    // Selected inside the terminal but its window not shown: not focused.
    if (!selection.windowProcess || !raiseWindow_ || !raiseWindow_(*selection.windowProcess))
        return TerminalFocusOutcome::notFound;
    return TerminalFocusOutcome::focused;
}

}  // namespace vazadar
