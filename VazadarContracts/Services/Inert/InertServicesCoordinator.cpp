#include "VazadarContracts/Services/Inert/InertServicesCoordinator.hpp"

namespace vazadar {

void InertServicesCoordinator::synchronise(const ServicesFacts&, bool, bool) {}

}  // namespace vazadar
