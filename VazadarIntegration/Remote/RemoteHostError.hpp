#pragma once
// Why a remote host operation failed; `description()` is the sentence the user sees.
#include <string>

namespace vazadar {

struct RemoteHostError {
    enum class Kind { invalidAlias, sshFailed, remoteStepFailed, cliNotFound, timedOut };
    Kind kind = Kind::sshFailed;
    // invalidAlias: the alias; sshFailed: the message; remoteStepFailed: the step.
    std::string text{};
    // remoteStepFailed: the run's combined output.
    std::string output{};

    static RemoteHostError invalidAlias(std::string alias) { return {Kind::invalidAlias, std::move(alias), {}}; }
    static RemoteHostError sshFailed(std::string message) { return {Kind::sshFailed, std::move(message), {}}; }
    static RemoteHostError remoteStepFailed(std::string step, std::string output) {
        return {Kind::remoteStepFailed, std::move(step), std::move(output)};
    }
    static RemoteHostError cliNotFound() { return {Kind::cliNotFound, {}, {}}; }
    static RemoteHostError timedOut() { return {Kind::timedOut, {}, {}}; }

    std::string description() const {
        switch (kind) {
        case Kind::invalidAlias: return "\"" + text + "\" is not a valid ssh host alias";
        case Kind::sshFailed: return "ssh failed: " + text;
        case Kind::remoteStepFailed: return "Remote " + text + " failed: " + output;
        case Kind::cliNotFound: return "Claude Code CLI not found on the remote host";
        case Kind::timedOut: return "ssh timed out";
        }
        return "ssh failed: " + text;
    }
    bool operator==(const RemoteHostError&) const = default;
};

}  // namespace vazadar
