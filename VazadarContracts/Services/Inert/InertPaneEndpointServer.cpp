#include "VazadarContracts/Services/Inert/InertPaneEndpointServer.hpp"

namespace vazadar {

void InertPaneEndpointServer::start() {}
void InertPaneEndpointServer::stop() {}
void InertPaneEndpointServer::publishHostState(const PaneHostState&) {}
void InertPaneEndpointServer::setOnDemandModeChange(std::function<void(PaneDemandMode)>) {}
void InertPaneEndpointServer::setOnInput(std::function<void(KeypadInputEvent)>) {}

}  // namespace vazadar
