#include "VazadarContracts/Services/Inert/InertRelayEnrolmentCoordinator.hpp"

namespace vazadar {

RelayEnrolmentPhase InertRelayEnrolmentCoordinator::phase() const { return {}; }
std::vector<EnrolledRelayRoute> InertRelayEnrolmentCoordinator::routes() const { return {}; }
void InertRelayEnrolmentCoordinator::setOnPhaseChanged(std::function<void(RelayEnrolmentPhase)>) {}
void InertRelayEnrolmentCoordinator::setOnRoutesChanged(std::function<void(std::vector<EnrolledRelayRoute>)>) {}
void InertRelayEnrolmentCoordinator::expireStaleOffer() {}
void InertRelayEnrolmentCoordinator::removeAllRoutes(bool) {}

}  // namespace vazadar
