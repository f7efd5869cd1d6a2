#pragma once
// A cmux panel, driven through cmux's command-line tool ("focus-panel", "send"). Both ids
// must be UUIDs before either goes to the tool.
#include "VazadarIntegration/Terminal/TerminalBackend.hpp"

namespace vazadar {

class CmuxBackend final : public TerminalBackend {
public:
    CmuxBackend(std::filesystem::path tool, TerminalPane pane, double timeout, int32_t agentPID);

    TerminalPaneSelection select(const Cancelled& cancelled) override;
    TerminalInstructionOutcome type(const std::string& line, const Cancelled& cancelled) override;

private:
    bool validIdentifiers() const;

    std::filesystem::path tool_;
    TerminalPane pane_;
    double timeout_;
    int32_t agentPID_;
};

}  // namespace vazadar
