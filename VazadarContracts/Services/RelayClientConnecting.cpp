#include "VazadarContracts/Services/RelayClientConnecting.hpp"

namespace vazadar {

RelayClientConnecting::~RelayClientConnecting() = default;

}  // namespace vazadar
