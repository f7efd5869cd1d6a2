#include "VazadarIntegration/Claude/ClaudeCodeEnvironment.hpp"

#include <cstdlib>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarIntegration/Core/AwayHookSettings.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarSessions/Integration/CLILocator.hpp"

namespace vazadar {

ClaudeCodeEnvironment ClaudeCodeEnvironment::standard() {
    ClaudeCodeEnvironment env;
    env.home = AppPaths::home();
    const char* configured = std::getenv("CLAUDE_CONFIG_DIR");
    if (configured && *configured) {
        std::string value = configured;
        if (value == "~") value = env.home.string();
        else if (value.starts_with("~/")) value = (env.home / value.substr(2)).string();
        env.configDirectory = value;
    } else {
        env.configDirectory = env.home / ".claude";
    }
    env.marketplaceDirectory = AppPaths::applicationSupport() / "claude-plugin";
    env.locateCLI = [] { return CLILocator::standard().locate(); };
    env.awayHoldEnabled = [] { return AwayHookSettings::isHoldEnabled(AgentKind::claudeCode, *PreferencesStore::standard()); };
    return env;
}

}  // namespace vazadar
