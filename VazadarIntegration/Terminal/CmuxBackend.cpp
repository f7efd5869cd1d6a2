#include "VazadarIntegration/Terminal/CmuxBackend.hpp"

#include "VazadarIntegration/Terminal/AgentProcessLookup.hpp"

namespace vazadar {

CmuxBackend::CmuxBackend(std::filesystem::path tool, TerminalPane pane, double timeout, int32_t agentPID)
    : tool_(std::move(tool)), pane_(std::move(pane)), timeout_(timeout), agentPID_(agentPID) {}

bool CmuxBackend::validIdentifiers() const {
    return AgentProcessLookup::isUUID(pane_.workspace) && AgentProcessLookup::isUUID(pane_.pane);
}

TerminalPaneSelection CmuxBackend::select(const Cancelled& cancelled) {
    if (!validIdentifiers()) return {};
    if (!run(tool_, Call{{"focus-panel", "--panel", pane_.pane, "--workspace", pane_.workspace}}, timeout_, cancelled))
        return {};
    return {TerminalFocusOutcome::focused, agentPID_};
}

TerminalInstructionOutcome CmuxBackend::type(const std::string& line, const Cancelled& cancelled) {
    if (!validIdentifiers()) return TerminalInstructionOutcome::notFound;
    if (!run(tool_, Call{{"send", "--workspace", pane_.workspace, "--panel", pane_.pane, line + "\n"}}, timeout_,
             cancelled))
        return TerminalInstructionOutcome::failed;
    return TerminalInstructionOutcome::delivered;
}

}  // namespace vazadar
