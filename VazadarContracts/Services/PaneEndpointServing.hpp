#pragma once
// The local pane endpoint: listens only after start; its callbacks come from its own queues.
#include <functional>

#include "VazadarContracts/Device/KeypadInputEvent.hpp"
#include "VazadarContracts/Services/PaneDemandMode.hpp"
#include "VazadarContracts/Services/PaneHostState.hpp"

namespace vazadar {

class PaneEndpointServing {
public:
    virtual ~PaneEndpointServing();

    virtual void start() = 0;
    // Deletes a discovery file it published only while it still carries its token.
    virtual void stop() = 0;
    virtual void publishHostState(const PaneHostState& state) = 0;
    virtual void setOnDemandModeChange(std::function<void(PaneDemandMode)> handler) = 0;
    virtual void setOnInput(std::function<void(KeypadInputEvent)> handler) = 0;
};

}  // namespace vazadar
