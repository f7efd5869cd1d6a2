#pragma once
// The Claude Code plugin of a remote host, and the scripts that install and remove it over ssh.
// Its only hook is the spool hook built for the host; it is registered with the host's own
// claude command line from a local marketplace folder.
#include <expected>
#include <string>
#include <vector>

#include "VazadarIntegration/Claude/PluginFile.hpp"
#include "VazadarIntegration/Core/OrderedJSON.hpp"
#include "VazadarIntegration/Remote/RemoteHostError.hpp"
#include "VazadarIntegration/Remote/RemoteInstallResult.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"

namespace vazadar {

class RemoteClaudePlugin {
public:
    RemoteClaudePlugin() = delete;

    static constexpr const char* version = "1.1.1";
    static constexpr const char* pluginID = "vazadar@vazadar";
    static constexpr const char* fileDelimiter = "VAZADAR_PLUGIN_FILE_EOF_7F3A";

    // Hooks of every Claude Code event calling the spool hook.
    static OrderedJSON spoolHooksDocument();
    // Marketplace, plugin, hooks and spool hook; `invalidAlias` for an alias that breaks the
    // rules or is "local".
    static std::expected<std::vector<PluginFile>, RemoteHostError> spoolFiles(const std::string& host,
                                                                             const std::string& pluginVersion = version);

    static std::expected<std::string, RemoteHostError> installerScript(const std::string& host);
    static std::string uninstallerScript();
    // The installer's run with exit status 0: the plugin as the host's list shows it.
    static std::expected<RemoteInstallResult, RemoteHostError> result(const ProcessOutput& output);
};

}  // namespace vazadar
