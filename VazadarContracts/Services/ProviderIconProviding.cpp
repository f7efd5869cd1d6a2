#include "VazadarContracts/Services/ProviderIconProviding.hpp"

namespace vazadar {

ProviderIconProviding::~ProviderIconProviding() = default;

}  // namespace vazadar
