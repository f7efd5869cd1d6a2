#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/ServicesCoordinating.hpp"

namespace vazadar {

class InertServicesCoordinator final : public ServicesCoordinating {
public:
    void setDeveloperMode(bool enabled) override;
    void startOrAdoptHelper() override;
    void configure() override;
};

}  // namespace vazadar
