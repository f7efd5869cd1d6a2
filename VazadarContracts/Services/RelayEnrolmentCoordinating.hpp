#pragma once
// Enrolment of phones for the relay and the routes enrolled so far.
#include <functional>
#include <vector>

#include "VazadarContracts/Services/EnrolledRelayRoute.hpp"
#include "VazadarContracts/Services/RelayEnrolmentPhase.hpp"

namespace vazadar {

class RelayEnrolmentCoordinating {
public:
    virtual ~RelayEnrolmentCoordinating();

    virtual RelayEnrolmentPhase phase() const = 0;
    // Sorted.
    virtual std::vector<EnrolledRelayRoute> routes() const = 0;
    virtual void setOnPhaseChanged(std::function<void(RelayEnrolmentPhase)> handler) = 0;
    virtual void setOnRoutesChanged(std::function<void(std::vector<EnrolledRelayRoute>)> handler) = 0;
    // Drops the active offer once its deadline passed.
    virtual void expireStaleOffer() = 0;
    virtual void removeAllRoutes(bool deletingFiles) = 0;
};

}  // namespace vazadar
