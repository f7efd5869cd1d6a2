#include "VazadarIntegration/ZCode/ZCodeEnvironment.hpp"

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarIntegration/Core/AwayHookSettings.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

ZCodeEnvironment ZCodeEnvironment::standard() {
    ZCodeEnvironment out;
    out.home = AppPaths::home();
    out.supportDirectory = AppPaths::applicationSupport();
    out.awayHoldEnabled = [] { return AwayHookSettings::isHoldEnabled(AgentKind::zcode, *PreferencesStore::standard()); };
    return out;
}

}  // namespace vazadar
