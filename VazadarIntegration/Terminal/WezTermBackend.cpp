#include "VazadarIntegration/Terminal/WezTermBackend.hpp"

#include "VazadarPlatform/Process/CurrentProcess.hpp"

namespace vazadar {

WezTermBackend::WezTermBackend(std::filesystem::path tool, TerminalPane pane, double timeout, int32_t agentPID)
    : tool_(std::move(tool)), pane_(std::move(pane)), timeout_(timeout), agentPID_(agentPID) {}

TerminalBackend::Call WezTermBackend::call(std::vector<std::string> arguments, std::optional<std::string> input) const {
    arguments.insert(arguments.begin(), "cli");
    Call out{std::move(arguments), std::move(input)};
    if (!pane_.address.empty()) {
        auto environment = CurrentProcess::environment();
        environment["WEZTERM_UNIX_SOCKET"] = pane_.address;
        out.environment = std::move(environment);
    }
    return out;
}

TerminalPaneSelection WezTermBackend::select(const Cancelled& cancelled) {
    if (!run(tool_, call({"activate-pane", "--pane-id", pane_.pane}), timeout_, cancelled)) return {};
    return {TerminalFocusOutcome::focused, agentPID_};
}

TerminalInstructionOutcome WezTermBackend::type(const std::string& line, const Cancelled& cancelled) {
    // Without a text argument the text comes from standard input, sent as typed keys.
    if (!run(tool_, call({"send-text", "--pane-id", pane_.pane, "--no-paste"}, line + "\r"), timeout_, cancelled))
        return TerminalInstructionOutcome::failed;
    return TerminalInstructionOutcome::delivered;
}

}  // namespace vazadar
