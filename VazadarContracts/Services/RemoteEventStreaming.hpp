#pragma once
// One remote host's hook events, read over ssh. Callbacks come on the stream's own queue.
#include <functional>

#include "VazadarContracts/Services/RemoteStreamState.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"

namespace vazadar {

class RemoteEventStreaming {
public:
    virtual ~RemoteEventStreaming();

    virtual void setOnEvent(std::function<void(HookEvent)> handler) = 0;
    virtual void setOnStateChange(std::function<void(RemoteStreamState)> handler) = 0;
    virtual void start() = 0;
    // Stops the remote process, clears the line buffer and sets the state.
    virtual void stop() = 0;
};

}  // namespace vazadar
