#include "VazadarContracts/Services/PaneEndpointServing.hpp"

namespace vazadar {

PaneEndpointServing::~PaneEndpointServing() = default;

}  // namespace vazadar
