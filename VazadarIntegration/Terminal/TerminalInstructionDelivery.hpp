#pragma once
// Types an instruction, as one line followed by Return, into the terminal pane of a session's
// agent. Right before typing, the agent must still be alive on the pane's terminal and hold
// its foreground (itself or one of its descendants), so that an agent that exited never
// leaves the line to a shell. Never raises a window; runs away from the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Terminal/TerminalInstructionOutcome.hpp"
#include "VazadarIntegration/Terminal/TerminalTools.hpp"

namespace vazadar {

class TerminalInstructionDelivery {
public:
    using Cancelled = std::function<bool()>;

    explicit TerminalInstructionDelivery(TerminalTools tools);

    TerminalInstructionOutcome deliver(const std::string& text, std::optional<int32_t> pid,
                                       const std::optional<std::string>& codexSessionID,
                                       const std::optional<std::string>& cmuxWorkspaceID,
                                       const std::optional<std::string>& cmuxPanelID, const Cancelled& cancelled = {});

    // Tab and line feed become a space; the other C0 controls, DEL and the C1 controls go.
    static std::string sanitize(std::string_view text);
    // Nothing left once whitespace and newlines are trimmed from both ends.
    static bool isBlank(std::string_view cleaned);

private:
    TerminalTools tools_;
};

}  // namespace vazadar
