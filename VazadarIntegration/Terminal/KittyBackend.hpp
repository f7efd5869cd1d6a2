#pragma once
// A kitty window, driven through `kitty @` at the window's KITTY_LISTEN_ON address. Without
// that address, or when kitty answers that remote control is disabled, the outcome is
// `denied`.
#include "VazadarIntegration/Terminal/TerminalBackend.hpp"

namespace vazadar {

class KittyBackend final : public TerminalBackend {
public:
    KittyBackend(std::filesystem::path tool, TerminalPane pane, double timeout, int32_t agentPID);

    TerminalPaneSelection select(const Cancelled& cancelled) override;
    TerminalInstructionOutcome type(const std::string& line, const Cancelled& cancelled) override;

private:
    // Whether kitty's own error says remote control is off.
    static bool refused(const ProcessOutput& output);
    std::vector<std::string> command(std::vector<std::string> arguments) const;

    std::filesystem::path tool_;
    TerminalPane pane_;
    double timeout_;
    int32_t agentPID_;
};

}  // namespace vazadar
