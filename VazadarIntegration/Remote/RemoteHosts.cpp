#include "VazadarIntegration/Remote/RemoteHosts.hpp"

#include "VazadarIntegration/Remote/RemoteClaudePlugin.hpp"
#include "VazadarIntegration/Remote/RemoteCodexHooksScript.hpp"
#include "VazadarIntegration/Remote/RemoteEventStream.hpp"
#include "VazadarIntegration/Remote/RemoteReaderProgram.hpp"
#include "VazadarIntegration/Remote/RemoteZCodeHooksScript.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool RemoteHosts::isValidAlias(std::string_view alias) {
    if (alias.empty() || alias.size() > 128 || !isAlphanumeric(alias.front())) return false;
    for (char c : alias)
        if (!isAlphanumeric(c) && c != '.' && c != '_' && c != '@' && c != '-') return false;
    return true;
}

bool RemoteHosts::isLocalAlias(std::string_view alias) { return unicode::lowercased(alias) == "local"; }

std::expected<void, RemoteHostError> RemoteHosts::checkInstallAlias(const std::string& alias) {
    if (!isValidAlias(alias) || isLocalAlias(alias)) return std::unexpected(RemoteHostError::invalidAlias(alias));
    return {};
}

std::vector<std::string> RemoteHosts::sshArguments(const std::string& host, const std::string& command) {
    // "--" ends the options: the destination is never read as one.
    return {"-o", "BatchMode=yes", "-o", "ConnectTimeout=10", "-T", "--", host, command};
}

std::vector<std::string> RemoteHosts::streamArguments(const std::string& host) {
    return {"-o",
            "BatchMode=yes",
            "-o",
            "ServerAliveInterval=15",
            "-o",
            "ServerAliveCountMax=3",
            "-o",
            "ConnectTimeout=10",
            "-T",
            "--",
            host,
            "if command -v python3 >/dev/null 2>&1; then exec python3 -B -u -; else exec tail -n0 -F "
            "~/.local/state/vazadar/events.ndjson; fi"};
}

std::expected<ProcessOutput, RemoteHostError> RemoteHosts::runScript(const std::string& host, const std::string& script,
                                                                     const std::filesystem::path& ssh, double timeout) {
    // Checked again here: a stored alias may never have passed the add rule.
    if (!isValidAlias(host)) return std::unexpected(RemoteHostError::invalidAlias(host));
    ProcessRunRequest request;
    request.executable = ssh;
    request.arguments = sshArguments(host, "sh -s");
    request.input = script;
    request.timeout = timeout;
    auto result = ProcessRunner::runBlocking(request);
    if (!result) return std::unexpected(RemoteHostError::sshFailed(result.error().description()));
    if (result->timedOut) return std::unexpected(RemoteHostError::timedOut());
    return std::move(*result);
}

std::expected<RemoteInstallResult, RemoteHostError> RemoteHosts::hookInstallResult(const ProcessOutput& output,
                                                                                  const std::string& step) {
    if (output.status == 0) return RemoteInstallResult{"1.0.0", true, output.combinedText()};
    if (output.status == 255) return std::unexpected(RemoteHostError::sshFailed(output.combinedText()));
    return std::unexpected(RemoteHostError::remoteStepFailed(step, output.combinedText()));
}

std::expected<void, RemoteHostError> RemoteHosts::hookUninstallResult(const ProcessOutput& output,
                                                                     const std::string& step) {
    if (output.status == 0) return {};
    if (output.status == 255) return std::unexpected(RemoteHostError::sshFailed(output.combinedText()));
    return std::unexpected(RemoteHostError::remoteStepFailed(step, output.combinedText()));
}

std::expected<void, RemoteHostError> RemoteHosts::claudeUninstallResult(const ProcessOutput& output) {
    switch (output.status) {
    case 0: return {};
    case 11: return std::unexpected(RemoteHostError::cliNotFound());
    case 255: return std::unexpected(RemoteHostError::sshFailed(output.combinedText()));
    default: return std::unexpected(RemoteHostError::remoteStepFailed("uninstall", output.combinedText()));
    }
}

RemoteHostError RemoteHosts::claudeInstallFailure(const ProcessOutput& output) {
    auto text = output.combinedText();
    switch (output.status) {
    case 10: return RemoteHostError::remoteStepFailed("file write", text);
    case 11: return RemoteHostError::cliNotFound();
    case 12: return RemoteHostError::remoteStepFailed("marketplace add", text);
    case 13: return RemoteHostError::remoteStepFailed("plugin install", text);
    case 255: return RemoteHostError::sshFailed(text);
    default: return RemoteHostError::remoteStepFailed("installer (exit " + std::to_string(output.status) + ")", text);
    }
}

const std::vector<std::string>& RemoteHosts::codexHookFiles() {
    static const std::vector<std::string> files{"~/.codex/hooks.json",
                                                "~/.codex/hooks.json.vazadar-bak",
                                                "~/.codex/hooks.json.vazadar-restore",
                                                "~/.local/share/vazadar/remote-agents/vazadar-codex-hook",
                                                "~/.local/state/vazadar/spool-enabled",
                                                "~/.local/state/vazadar/events.ndjson"};
    return files;
}

std::expected<RemoteInstallResult, RemoteHostError> RemoteHosts::installCodexHooks(const std::string& alias,
                                                                                  const std::filesystem::path& ssh,
                                                                                  double timeout) {
    auto script = RemoteCodexHooksScript::text(alias, true);
    if (!script) return std::unexpected(script.error());
    auto output = runScript(alias, *script, ssh, timeout);
    if (!output) return std::unexpected(output.error());
    return hookInstallResult(*output, "Codex hook install");
}

std::expected<void, RemoteHostError> RemoteHosts::uninstallCodexHooks(const std::string& alias,
                                                                     const std::filesystem::path& ssh, double timeout) {
    auto script = RemoteCodexHooksScript::text(alias, false);
    if (!script) return std::unexpected(script.error());
    auto output = runScript(alias, *script, ssh, timeout);
    if (!output) return std::unexpected(output.error());
    return hookUninstallResult(*output, "Codex hook uninstall");
}

const std::vector<std::string>& RemoteHosts::zcodeHookFiles() {
    static const std::vector<std::string> files{"~/.zcode/cli/config.json",
                                                "~/.zcode/cli/config.json.vazadar-bak",
                                                "~/.zcode/cli/config.json.vazadar-restore",
                                                "~/.local/share/vazadar/remote-agents/vazadar-zcode-hook",
                                                "~/.local/state/vazadar/spool-enabled",
                                                "~/.local/state/vazadar/events.ndjson"};
    return files;
}

std::expected<RemoteInstallResult, RemoteHostError> RemoteHosts::installZCodeHooks(const std::string& alias,
                                                                                  const std::filesystem::path& ssh,
                                                                                  double timeout) {
    auto script = RemoteZCodeHooksScript::text(alias, true);
    if (!script) return std::unexpected(script.error());
    auto output = runScript(alias, *script, ssh, timeout);
    if (!output) return std::unexpected(output.error());
    return hookInstallResult(*output, "ZCode hook install");
}

std::expected<void, RemoteHostError> RemoteHosts::uninstallZCodeHooks(const std::string& alias,
                                                                     const std::filesystem::path& ssh, double timeout) {
    auto script = RemoteZCodeHooksScript::text(alias, false);
    if (!script) return std::unexpected(script.error());
    auto output = runScript(alias, *script, ssh, timeout);
    if (!output) return std::unexpected(output.error());
    return hookUninstallResult(*output, "ZCode hook uninstall");
}

std::expected<RemoteInstallResult, RemoteHostError> RemoteHosts::installClaudePlugin(const std::string& alias,
                                                                                    const std::filesystem::path& ssh,
                                                                                    double timeout) {
    auto script = RemoteClaudePlugin::installerScript(alias);
    if (!script) return std::unexpected(RemoteHostError::invalidAlias(alias));
    auto output = runScript(alias, *script, ssh, timeout);
    if (!output) return std::unexpected(output.error());
    if (output->status != 0) return std::unexpected(claudeInstallFailure(*output));
    return RemoteClaudePlugin::result(*output);
}

std::expected<void, RemoteHostError> RemoteHosts::uninstallClaudePlugin(const std::string& alias,
                                                                       const std::filesystem::path& ssh, double timeout) {
    if (!isValidAlias(alias)) return std::unexpected(RemoteHostError::invalidAlias(alias));
    auto output = runScript(alias, RemoteClaudePlugin::uninstallerScript(), ssh, timeout);
    if (!output) return std::unexpected(output.error());
    return claudeUninstallResult(*output);
}

std::expected<std::unique_ptr<RemoteEventStream>, RemoteHostError> RemoteHosts::makeEventStream(
    const std::string& host, const std::optional<std::vector<std::string>>& codexHomes, const std::filesystem::path& ssh) {
    if (auto checked = checkInstallAlias(host); !checked) return std::unexpected(checked.error());
    return std::make_unique<RemoteEventStream>(host, ssh, streamArguments(host), RemoteReaderProgram::script(codexHomes));
}

}  // namespace vazadar
