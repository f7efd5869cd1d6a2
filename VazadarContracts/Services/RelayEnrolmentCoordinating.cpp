#include "VazadarContracts/Services/RelayEnrolmentCoordinating.hpp"

namespace vazadar {

RelayEnrolmentCoordinating::~RelayEnrolmentCoordinating() = default;

}  // namespace vazadar
