#pragma once
// PNG icons of the agents' desktop applications, at 1x and 2x.
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

class ProviderIconProviding {
public:
    using IconMap = std::unordered_map<AgentKind, std::string>;  // PNG bytes per agent

    virtual ~ProviderIconProviding();

    // Disabled clears the cache and answers nothing.
    virtual IconMap icons(bool enabled, const std::vector<AgentKind>& agents) = 0;
    virtual IconMap retinaIcons(bool enabled, const std::vector<AgentKind>& agents) = 0;
};

}  // namespace vazadar
