#include "VazadarContracts/Services/Inert/InertRemoteEventStream.hpp"

namespace vazadar {

void InertRemoteEventStream::setOnEvent(std::function<void(HookEvent)>) {}
void InertRemoteEventStream::setOnStateChange(std::function<void(RemoteStreamState)>) {}
void InertRemoteEventStream::start() {}
void InertRemoteEventStream::stop() {}

}  // namespace vazadar
