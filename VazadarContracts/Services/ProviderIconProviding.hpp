#pragma once
// PNG icons of the agents' desktop applications, at 1x and 2x: the built-in agents' apps and
// the allowed outside adapters' icons.
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarContracts/Services/AdapterAppIcon.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

class ProviderIconProviding {
public:
    using IconMap = std::unordered_map<AgentKind, std::string>;  // PNG bytes per agent

    virtual ~ProviderIconProviding();

    // Disabled clears the cache and answers nothing. A built-in icon wins over an adapter's
    // of the same kind.
    virtual IconMap icons(bool enabled, const std::vector<AdapterAppIcon>& adapters) = 0;
    virtual IconMap retinaIcons(bool enabled, const std::vector<AdapterAppIcon>& adapters) = 0;
};

}  // namespace vazadar
