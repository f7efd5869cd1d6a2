#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/RelayEnrolmentCoordinating.hpp"

namespace vazadar {

class InertRelayEnrolmentCoordinator final : public RelayEnrolmentCoordinating {
public:
    RelayEnrolmentPhase phase() const override;
    std::vector<EnrolledRelayRoute> routes() const override;
    void setOnPhaseChanged(std::function<void(RelayEnrolmentPhase)> handler) override;
    void setOnRoutesChanged(std::function<void(std::vector<EnrolledRelayRoute>)> handler) override;
    void expireStaleOffer() override;
    void removeAllRoutes(bool deletingFiles) override;
};

}  // namespace vazadar
