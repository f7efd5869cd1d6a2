#pragma once
// Brings a session's terminal pane to the front: finds the agent's process and the pane its
// environment names, selects the pane inside its terminal, then has the terminal's window
// raised. Answers `focused` only when both happened; runs away from the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "VazadarContracts/Terminal/TerminalFocusOutcome.hpp"
#include "VazadarIntegration/Terminal/TerminalPane.hpp"
#include "VazadarIntegration/Terminal/TerminalTools.hpp"

namespace vazadar {

class TerminalTabFocus {
public:
    using Cancelled = std::function<bool()>;
    // Raises the top-level window of the process or of its nearest ancestor with one.
    using RaiseWindow = std::function<bool(int32_t pid)>;

    TerminalTabFocus(TerminalTools tools, RaiseWindow raiseWindow);

    TerminalFocusOutcome focus(std::optional<int32_t> pid, const std::optional<std::string>& codexSessionID,
                               const std::optional<std::string>& cmuxWorkspaceID,
                               const std::optional<std::string>& cmuxPanelID, const Cancelled& cancelled);

    // The pane of the agent: the session's cmux ids when both are given, else the terminal
    // variables of the agent's environment.
    static std::optional<TerminalPane> paneOf(int32_t agentPID, const std::optional<std::string>& cmuxWorkspaceID,
                                              const std::optional<std::string>& cmuxPanelID);

private:
    TerminalTools tools_;
    RaiseWindow raiseWindow_;
};

}  // namespace vazadar
