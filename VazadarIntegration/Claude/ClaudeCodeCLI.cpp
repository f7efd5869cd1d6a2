#include "VazadarIntegration/Claude/ClaudeCodeCLI.hpp"

#include <nlohmann/json.hpp>

#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarSessions/Integration/CLIVersion.hpp"

namespace vazadar {

PluginState ClaudeCodeCLI::parsePluginList(std::string_view output, std::string_view pluginID) {
    const auto bracket = output.find('[');
    if (bracket == std::string_view::npos) return PluginState::listingFailed();
    const auto list = nlohmann::json::parse(output.substr(bracket), nullptr, false);
    if (list.is_discarded() || !list.is_array()) return PluginState::listingFailed();
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        const auto id = element.find("id");
        if (id == element.end() || !id->is_string() || id->get<std::string>() != pluginID) continue;
        const auto version = element.find("version");
        const auto enabled = element.find("enabled");
        return PluginState::listed(version != element.end() && version->is_string() ? version->get<std::string>() : "unknown",
                                   enabled != element.end() && enabled->is_boolean() && enabled->get<bool>());
    }
    return PluginState::notListed();
}

std::optional<std::string> ClaudeCodeCLI::version(const std::filesystem::path& cli) {
    ProcessRunRequest request;
    request.executable = cli;
    request.arguments = {"--version"};
    request.timeout = 5;
    auto output = ProcessRunner::runBlocking(request);
    if (!output || output->status != 0 || output->timedOut) return std::nullopt;
    std::string text = output->stdout;
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    auto parsed = CLIVersion::parse(text);
    if (!parsed) return std::nullopt;
    return parsed->description();
}

std::string bumpedPluginVersion(std::string_view text) {
    auto parsed = CLIVersion::parse(text);
    if (!parsed) return "1.0.1";
    parsed->parts.back() += 1;
    return parsed->description();
}

}  // namespace vazadar
