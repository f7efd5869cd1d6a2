#include "VazadarIntegration/Terminal/TerminalBackend.hpp"

#include "VazadarIntegration/Terminal/CmuxBackend.hpp"
#include "VazadarIntegration/Terminal/KittyBackend.hpp"
#include "VazadarIntegration/Terminal/TmuxBackend.hpp"
#include "VazadarIntegration/Terminal/WezTermBackend.hpp"

namespace vazadar {

std::unique_ptr<TerminalBackend> TerminalBackend::make(const TerminalPane& pane, const TerminalTools& tools,
                                                       int32_t agentPID) {
    switch (pane.kind) {
    case TerminalPane::Kind::tmux:
        if (!tools.tmux) return nullptr;
        return std::make_unique<TmuxBackend>(*tools.tmux, pane, tools.timeout);
    case TerminalPane::Kind::cmux:
        if (!tools.cmux) return nullptr;
        return std::make_unique<CmuxBackend>(*tools.cmux, pane, tools.timeout, agentPID);
    case TerminalPane::Kind::wezterm:
        if (!tools.wezterm) return nullptr;
        return std::make_unique<WezTermBackend>(*tools.wezterm, pane, tools.timeout, agentPID);
    case TerminalPane::Kind::kitty:
        if (!tools.kitty) return nullptr;
        return std::make_unique<KittyBackend>(*tools.kitty, pane, tools.timeout, agentPID);
    }
    return nullptr;
}

std::optional<ProcessOutput> TerminalBackend::run(const std::filesystem::path& tool, Call call, double timeout,
                                                  const Cancelled& cancelled, ProcessOutput* failure) {
    if (cancelled && cancelled()) return std::nullopt;
    ProcessRunRequest request;
    request.executable = tool;
    request.arguments = std::move(call.arguments);
    request.input = std::move(call.input);
    request.environment = std::move(call.environment);
    request.timeout = timeout;
    request.shouldCancel = cancelled;
    request.maxOutputBytes = 64 * 1024;
    request.terminateGrace = 0.5;
    request.readerGrace = 0.5;
    auto result = ProcessRunner::runBlocking(request);
    if (!result) return std::nullopt;
    if (result->status != 0 || result->timedOut) {
        if (failure) *failure = std::move(*result);
        return std::nullopt;
    }
    return std::move(*result);
}

}  // namespace vazadar
