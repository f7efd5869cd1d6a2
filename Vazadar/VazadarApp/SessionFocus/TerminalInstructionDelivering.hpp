#pragma once
// Types an instruction into the terminal that runs a session, only where the agent is in the
// foreground of that terminal.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Terminal/TerminalInstructionOutcome.hpp"

namespace vazadar {

class TerminalInstructionDelivering {
public:
    virtual ~TerminalInstructionDelivering() = default;
    virtual TerminalInstructionOutcome send(const std::string& text, std::optional<int32_t> pid,
                                            const std::optional<std::string>& codexSessionID,
                                            const std::optional<std::string>& cmuxWorkspaceID,
                                            const std::optional<std::string>& cmuxPanelID) = 0;
};

}  // namespace vazadar
