#pragma once
// The services helper's keeper: starts or adopts the helper and hands it the current facts.
#include "VazadarContracts/Services/ServicesFacts.hpp"

namespace vazadar {

class ServicesCoordinating {
public:
    virtual ~ServicesCoordinating();

    // Main thread. Stores `facts` for every later connection; once the controller has
    // `started`, makes sure the helper runs (only when `fromInstall`) and sends the facts
    // when they changed.
    virtual void synchronise(const ServicesFacts& facts, bool started, bool fromInstall) = 0;
};

}  // namespace vazadar
