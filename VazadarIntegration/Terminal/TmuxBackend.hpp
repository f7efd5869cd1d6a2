#pragma once
// A tmux pane on the server of the agent's TMUX socket. Selecting picks the pane's window and
// the pane, then switches the most recently active client to it; that client's terminal is
// the window to raise. Without any client the pane is nowhere on screen.
#include "VazadarIntegration/Terminal/TerminalBackend.hpp"

namespace vazadar {

class TmuxBackend final : public TerminalBackend {
public:
    TmuxBackend(std::filesystem::path tool, TerminalPane pane, double timeout);

    TerminalPaneSelection select(const Cancelled& cancelled) override;
    TerminalInstructionOutcome type(const std::string& line, const Cancelled& cancelled) override;
    std::optional<std::string> paneTTY(const Cancelled& cancelled) override;

private:
    std::optional<ProcessOutput> tmux(std::vector<std::string> arguments, const Cancelled& cancelled);

    std::filesystem::path tool_;
    TerminalPane pane_;
    double timeout_;
};

}  // namespace vazadar
