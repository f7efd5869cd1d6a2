#include "VazadarIntegration/Core/IntegrationOutdated.hpp"

namespace vazadar::IntegrationOutdated {

IntegrationStatus status(const AgentKind& kind) {
    if (kind == AgentKind::codex) {
        return IntegrationStatus::outdated("The Vazadar hooks in Codex are incomplete or from another version; reinstall them");
    }
    if (kind == AgentKind::zcode) {
        return IntegrationStatus::outdated("Vazadar's ZCode hook is missing or from another version; Vazadar adds it again");
    }
    if (kind == AgentKind::kimiCode) {
        return IntegrationStatus::outdated(
            "The Vazadar hooks in Kimi Code are incomplete or from another version; reinstall them");
    }
    return IntegrationStatus::outdated("The Claude Code plugin was installed by an older Vazadar version; reinstall it");
}

}  // namespace vazadar::IntegrationOutdated
