#include "VazadarContracts/Services/AdapterRegistering.hpp"

namespace vazadar {

AdapterRegistering::~AdapterRegistering() = default;

}  // namespace vazadar
