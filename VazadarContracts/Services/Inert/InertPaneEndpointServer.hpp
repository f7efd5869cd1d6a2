#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/PaneEndpointServing.hpp"

namespace vazadar {

class InertPaneEndpointServer final : public PaneEndpointServing {
public:
    void start() override;
    void stop() override;
    void publishHostState(const PaneHostState& state) override;
    void setOnDemandModeChange(std::function<void(PaneDemandMode)> handler) override;
    void setOnInput(std::function<void(KeypadInputEvent)> handler) override;
};

}  // namespace vazadar
