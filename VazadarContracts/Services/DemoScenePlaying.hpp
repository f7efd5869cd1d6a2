#pragma once
// Plays a demo scene's timeline on the player's own queue.
#include <functional>

#include "VazadarContracts/Services/DemoSceneState.hpp"

namespace vazadar {

class DemoScenePlaying {
public:
    virtual ~DemoScenePlaying();

    virtual void setOnState(std::function<void(DemoSceneState)> handler) = 0;
    virtual void start() = 0;
    // Cancels the timeline and forgets the start time.
    virtual void stop() = 0;
};

}  // namespace vazadar
