#pragma once
// A WezTerm pane, driven through `wezterm cli` (at the pane's WEZTERM_UNIX_SOCKET when its
// environment names one).
#include "VazadarIntegration/Terminal/TerminalBackend.hpp"

namespace vazadar {

class WezTermBackend final : public TerminalBackend {
public:
    WezTermBackend(std::filesystem::path tool, TerminalPane pane, double timeout, int32_t agentPID);

    TerminalPaneSelection select(const Cancelled& cancelled) override;
    TerminalInstructionOutcome type(const std::string& line, const Cancelled& cancelled) override;

private:
    Call call(std::vector<std::string> arguments, std::optional<std::string> input = std::nullopt) const;

    std::filesystem::path tool_;
    TerminalPane pane_;
    double timeout_;
    int32_t agentPID_;
};

}  // namespace vazadar
