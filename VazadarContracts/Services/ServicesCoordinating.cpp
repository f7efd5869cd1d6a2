#include "VazadarContracts/Services/ServicesCoordinating.hpp"

namespace vazadar {

ServicesCoordinating::~ServicesCoordinating() = default;

}  // namespace vazadar
