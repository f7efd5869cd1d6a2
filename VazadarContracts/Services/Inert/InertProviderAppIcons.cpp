#include "VazadarContracts/Services/Inert/InertProviderAppIcons.hpp"

namespace vazadar {

InertProviderAppIcons::IconMap InertProviderAppIcons::icons(bool, const std::vector<AdapterAppIcon>&) { return {}; }
InertProviderAppIcons::IconMap InertProviderAppIcons::retinaIcons(bool, const std::vector<AdapterAppIcon>&) { return {}; }

}  // namespace vazadar
