#include "VazadarContracts/Services/RemoteEventStreamMaking.hpp"

namespace vazadar {

RemoteEventStreamMaking::~RemoteEventStreamMaking() = default;

}  // namespace vazadar
