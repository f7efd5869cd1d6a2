#include "VazadarContracts/Services/Inert/InertProviderAppIcons.hpp"

namespace vazadar {

InertProviderAppIcons::IconMap InertProviderAppIcons::icons(bool, const std::vector<AgentKind>&) { return {}; }
InertProviderAppIcons::IconMap InertProviderAppIcons::retinaIcons(bool, const std::vector<AgentKind>&) { return {}; }

}  // namespace vazadar
