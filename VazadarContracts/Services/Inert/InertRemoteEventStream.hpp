#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/RemoteEventStreaming.hpp"

namespace vazadar {

class InertRemoteEventStream final : public RemoteEventStreaming {
public:
    void setOnEvent(std::function<void(HookEvent)> handler) override;
    void setOnStateChange(std::function<void(RemoteStreamState)> handler) override;
    void start() override;
    void stop() override;
};

}  // namespace vazadar
