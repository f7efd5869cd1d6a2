#pragma once
// Drives one terminal's pane through the terminal's own command-line tool: brings the pane
// forward inside the terminal and types a line into it. Every call is an argument vector,
// never a shell string.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Terminal/TerminalFocusOutcome.hpp"
#include "VazadarContracts/Terminal/TerminalInstructionOutcome.hpp"
#include "VazadarIntegration/Terminal/TerminalPane.hpp"
#include "VazadarIntegration/Terminal/TerminalTools.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"

namespace vazadar {

// A pane brought forward inside its terminal, and the process whose top-level window shows
// it (or one of that process's descendants).
struct TerminalPaneSelection {
    TerminalFocusOutcome outcome = TerminalFocusOutcome::notFound;
    std::optional<int32_t> windowProcess{};
};

class TerminalBackend {
public:
    using Cancelled = std::function<bool()>;
    virtual ~TerminalBackend() = default;

    // The backend for the pane; nothing when the terminal's tool is not installed.
    static std::unique_ptr<TerminalBackend> make(const TerminalPane& pane, const TerminalTools& tools, int32_t agentPID);

    virtual TerminalPaneSelection select(const Cancelled& cancelled) = 0;
    // Types one line (already cleaned) and Return.
    virtual TerminalInstructionOutcome type(const std::string& line, const Cancelled& cancelled) = 0;
    // The pane's terminal device when the terminal tells it; nothing otherwise.
    virtual std::optional<std::string> paneTTY(const Cancelled&) { return std::nullopt; }

protected:
    struct Call {
        std::vector<std::string> arguments;
        std::optional<std::string> input{};
        std::optional<std::map<std::string, std::string>> environment{};
    };
    // Runs the tool; the output only when it started, exited 0 and did not time out.
    static std::optional<ProcessOutput> run(const std::filesystem::path& tool, Call call, double timeout,
                                            const Cancelled& cancelled, ProcessOutput* failure = nullptr);
};

}  // namespace vazadar
