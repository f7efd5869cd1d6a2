#pragma once
// Stands in where no services helper is wanted: does nothing and reports nothing.
#include "VazadarContracts/Services/ServicesCoordinating.hpp"

namespace vazadar {

class InertServicesCoordinator final : public ServicesCoordinating {
public:
    void synchronise(const ServicesFacts& facts, bool started, bool fromInstall) override;
};

}  // namespace vazadar
