#include "VazadarIntegration/Terminal/KittyBackend.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

KittyBackend::KittyBackend(std::filesystem::path tool, TerminalPane pane, double timeout, int32_t agentPID)
    : tool_(std::move(tool)), pane_(std::move(pane)), timeout_(timeout), agentPID_(agentPID) {}

bool KittyBackend::refused(const ProcessOutput& output) {
    return unicode::lowercased(output.combinedText()).find("remote control is disabled") != std::string::npos;
}

std::vector<std::string> KittyBackend::command(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"@", "--to", pane_.address});
    return arguments;
}

TerminalPaneSelection KittyBackend::select(const Cancelled& cancelled) {
    if (pane_.address.empty()) return {TerminalFocusOutcome::denied, {}};
    ProcessOutput failure;
    if (!run(tool_, Call{command({"focus-window", "--match", "id:" + pane_.pane})}, timeout_, cancelled, &failure))
        return {refused(failure) ? TerminalFocusOutcome::denied : TerminalFocusOutcome::notFound, {}};
    return {TerminalFocusOutcome::focused, agentPID_};
}

TerminalInstructionOutcome KittyBackend::type(const std::string& line, const Cancelled& cancelled) {
    if (pane_.address.empty()) return TerminalInstructionOutcome::denied;
    // From standard input the text is sent as is; as an argument kitty would read escapes in it.
    ProcessOutput failure;
    if (!run(tool_, Call{command({"send-text", "--match", "id:" + pane_.pane, "--stdin"}), line + "\r"}, timeout_,
             cancelled, &failure))
        return refused(failure) ? TerminalInstructionOutcome::denied : TerminalInstructionOutcome::failed;
    return TerminalInstructionOutcome::delivered;
}

}  // namespace vazadar
