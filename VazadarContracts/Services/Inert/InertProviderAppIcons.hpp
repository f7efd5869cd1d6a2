#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/ProviderIconProviding.hpp"

namespace vazadar {

class InertProviderAppIcons final : public ProviderIconProviding {
public:
    IconMap icons(bool enabled, const std::vector<AdapterAppIcon>& adapters) override;
    IconMap retinaIcons(bool enabled, const std::vector<AdapterAppIcon>& adapters) override;
};

}  // namespace vazadar
