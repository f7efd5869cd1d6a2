#include "VazadarContracts/Services/TestInputDriving.hpp"

namespace vazadar {

TestInputDriving::~TestInputDriving() = default;

}  // namespace vazadar
