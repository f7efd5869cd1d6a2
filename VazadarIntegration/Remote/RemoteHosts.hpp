#pragma once
// Remote hosts reached with OpenSSH by their alias: the alias rules, the two ssh command lines,
// running a generated sh script on a host (it travels on standard input, never on the command
// line), and the exit-status rules of the install and uninstall runs.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarIntegration/Remote/RemoteHostError.hpp"
#include "VazadarIntegration/Remote/RemoteInstallResult.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"

namespace vazadar {

class RemoteEventStream;

class RemoteHosts {
public:
    RemoteHosts() = delete;

    static constexpr const char* defaultSSH = "/usr/bin/ssh";
    static constexpr double installTimeout = 120;
    static constexpr double uninstallTimeout = 60;
    static constexpr std::string_view spoolPath = "~/.local/state/vazadar/events.ndjson";

    // 1 to 128 bytes of ASCII letters, digits, ".", "_", "@" and "-", starting with a letter
    // or digit.
    static bool isValidAlias(std::string_view alias);
    // "local" in any letter case: this computer.
    static bool isLocalAlias(std::string_view alias);
    // Valid and not local: what installs and streams require.
    static std::expected<void, RemoteHostError> checkInstallAlias(const std::string& alias);

    static std::vector<std::string> sshArguments(const std::string& host, const std::string& command);
    static std::vector<std::string> streamArguments(const std::string& host);

    // Runs `script` under the remote sh (command "sh -s"). Any exit status is returned; a
    // launch failure is `sshFailed`, a passed time-out `timedOut`.
    static std::expected<ProcessOutput, RemoteHostError> runScript(const std::string& host, const std::string& script,
                                                                   const std::filesystem::path& ssh, double timeout);

    // Exit status of a Codex or ZCode hook run; `step` names it ("Codex hook install").
    static std::expected<RemoteInstallResult, RemoteHostError> hookInstallResult(const ProcessOutput& output,
                                                                                const std::string& step);
    static std::expected<void, RemoteHostError> hookUninstallResult(const ProcessOutput& output, const std::string& step);
    // Exit status of a Claude Code plugin uninstall run.
    static std::expected<void, RemoteHostError> claudeUninstallResult(const ProcessOutput& output);
    // Exit status of a Claude Code plugin install run other than 0.
    static RemoteHostError claudeInstallFailure(const ProcessOutput& output);

    // The six remote files of the Codex hook install, each under "~/".
    static const std::vector<std::string>& codexHookFiles();
    // Installs or removes Vazadar's Codex hooks on the host (the spool hook writes the events
    // the stream follows).
    static std::expected<RemoteInstallResult, RemoteHostError> installCodexHooks(
        const std::string& alias, const std::filesystem::path& ssh = defaultSSH, double timeout = installTimeout);
    static std::expected<void, RemoteHostError> uninstallCodexHooks(const std::string& alias,
                                                                    const std::filesystem::path& ssh = defaultSSH,
                                                                    double timeout = uninstallTimeout);

    // The six remote files of the ZCode hook install, each under "~/".
    static const std::vector<std::string>& zcodeHookFiles();
    static std::expected<RemoteInstallResult, RemoteHostError> installZCodeHooks(
        const std::string& alias, const std::filesystem::path& ssh = defaultSSH, double timeout = installTimeout);
    static std::expected<void, RemoteHostError> uninstallZCodeHooks(const std::string& alias,
                                                                    const std::filesystem::path& ssh = defaultSSH,
                                                                    double timeout = uninstallTimeout);
    // Installs or removes the Claude Code plugin through the host's claude command line.
    static std::expected<RemoteInstallResult, RemoteHostError> installClaudePlugin(
        const std::string& alias, const std::filesystem::path& ssh = defaultSSH, double timeout = installTimeout);
    static std::expected<void, RemoteHostError> uninstallClaudePlugin(const std::string& alias,
                                                                      const std::filesystem::path& ssh = defaultSSH,
                                                                      double timeout = uninstallTimeout);

    // The stream of a host's hook events, stopped; the Codex homes go to the reader program
    // (empty: its defaults).
    static std::expected<std::unique_ptr<RemoteEventStream>, RemoteHostError> makeEventStream(
        const std::string& host, const std::optional<std::vector<std::string>>& codexHomes,
        const std::filesystem::path& ssh = defaultSSH);
};

}  // namespace vazadar
