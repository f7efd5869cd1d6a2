#pragma once
// Instruction delivery through the terminals' own tools (tmux, kitty, WezTerm, cmux).
#include "Vazadar/VazadarApp/SessionFocus/TerminalInstructionDelivering.hpp"
#include "VazadarIntegration/Terminal/TerminalInstructionDelivery.hpp"

namespace vazadar {

class TerminalBackendInstructionDelivery final : public TerminalInstructionDelivering {
public:
    explicit TerminalBackendInstructionDelivery(TerminalTools tools = TerminalTools::standard())
        : delivery_(std::move(tools)) {}

    TerminalInstructionOutcome send(const std::string& text, std::optional<int32_t> pid,
                                    const std::optional<std::string>& codexSessionID,
                                    const std::optional<std::string>& cmuxWorkspaceID,
                                    const std::optional<std::string>& cmuxPanelID) override {
        return delivery_.deliver(text, pid, codexSessionID, cmuxWorkspaceID, cmuxPanelID);
    }

private:
    TerminalInstructionDelivery delivery_;
};

}  // namespace vazadar
