#include "VazadarUpdates/Process/UpdateProcess.hpp"

#include <charconv>
#include <filesystem>

namespace vazadar {

std::string UpdateProcess::secondsText(double seconds) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds).ptr;
    std::string text(buffer, end);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

std::expected<std::string, UpdateFailure> UpdateProcess::run(const std::string& executable, const std::vector<std::string>& arguments,
                                                            double timeout) {
    ProcessRunRequest request;
    request.executable = executable;
    request.arguments = arguments;
    request.timeout = timeout;
    request.terminateGrace = terminateGrace;
    request.readerGrace = timeout;
    // Standard error is never read: keep none of it.
    request.maxOutputBytes = SIZE_MAX;
    auto output = ProcessRunner::runBlocking(request);
    if (!output) return std::unexpected(output.error());
    const std::string name = std::filesystem::path(executable).filename().string();
    if (output->timedOut || !output->outputComplete)
        return std::unexpected(UpdateError::invalid(name + " did not finish within " + secondsText(timeout) + " s; terminated pid " +
                                                    std::to_string(output->pid)));
    if (output->status != 0) return std::unexpected(UpdateError::invalid(name + " failed (" + std::to_string(output->status) + ")"));
    return std::move(output->stdout);
}

}  // namespace vazadar
