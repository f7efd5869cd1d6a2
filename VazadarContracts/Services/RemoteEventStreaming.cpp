#include "VazadarContracts/Services/RemoteEventStreaming.hpp"

namespace vazadar {

RemoteEventStreaming::~RemoteEventStreaming() = default;

}  // namespace vazadar
