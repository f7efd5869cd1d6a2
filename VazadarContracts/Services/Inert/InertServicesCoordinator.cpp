#include "VazadarContracts/Services/Inert/InertServicesCoordinator.hpp"

namespace vazadar {

void InertServicesCoordinator::setDeveloperMode(bool) {}
void InertServicesCoordinator::startOrAdoptHelper() {}
void InertServicesCoordinator::configure() {}

}  // namespace vazadar
