#include "VazadarIntegration/Terminal/TerminalInstructionDelivery.hpp"

#include "VazadarIntegration/Terminal/AgentProcessLookup.hpp"
#include "VazadarIntegration/Terminal/TerminalBackend.hpp"
#include "VazadarIntegration/Terminal/TerminalTabFocus.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

TerminalInstructionDelivery::TerminalInstructionDelivery(TerminalTools tools) : tools_(std::move(tools)) {}

std::string TerminalInstructionDelivery::sanitize(std::string_view text) {
    std::u32string kept;
    for (char32_t c : unicode::decodeUTF8(text)) {
        if (c == U'\t' || c == U'\n') kept += U' ';
        else if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        else kept += c;
    }
    return unicode::encodeUTF8(kept);
}

bool TerminalInstructionDelivery::isBlank(std::string_view cleaned) {
    return unicode::trimWhitespaceAndNewlines(cleaned).empty();
}

TerminalInstructionOutcome TerminalInstructionDelivery::deliver(const std::string& text, std::optional<int32_t> pid,
                                                                const std::optional<std::string>& codexSessionID,
                                                                const std::optional<std::string>& cmuxWorkspaceID,
                                                                const std::optional<std::string>& cmuxPanelID,
                                                                const Cancelled& cancelled) {
    auto isCancelled = [&] { return cancelled && cancelled(); };
    if (isCancelled()) return TerminalInstructionOutcome::unsupported;
    auto agent = AgentProcessLookup::agentProcessID(pid, codexSessionID, cancelled);
    if (!agent || *agent <= 1) return TerminalInstructionOutcome::unsupported;
    auto pane = TerminalTabFocus::paneOf(*agent, cmuxWorkspaceID, cmuxPanelID);
    if (!pane) return TerminalInstructionOutcome::unsupported;
    auto backend = TerminalBackend::make(*pane, tools_, *agent);
    if (!backend) return TerminalInstructionOutcome::unsupported;
    auto line = sanitize(text);
    if (isBlank(line))
        return pane->kind == TerminalPane::Kind::cmux ? TerminalInstructionOutcome::failed
                                                      : TerminalInstructionOutcome::unsupported;
    if (pane->kind == TerminalPane::Kind::cmux &&
        (!AgentProcessLookup::isUUID(pane->workspace) || !AgentProcessLookup::isUUID(pane->pane)))
        return TerminalInstructionOutcome::notFound;
    auto tty = AgentProcessLookup::ttyPath(*agent);
    if (!tty) return TerminalInstructionOutcome::unsupported;
    // Where the terminal tells the pane's device, it must be the agent's.
    if (auto paneTTY = backend->paneTTY(cancelled); pane->kind == TerminalPane::Kind::tmux && paneTTY != tty)
        return TerminalInstructionOutcome::notFound;
    if (isCancelled()) return TerminalInstructionOutcome::notFound;
    if (AgentProcessLookup::ttyPath(*agent) != tty || !AgentProcessLookup::holdsForeground(*agent))
        return TerminalInstructionOutcome::notFound;
    return backend->type(line, cancelled);
}

}  // namespace vazadar
