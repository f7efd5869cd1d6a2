#include "VazadarContracts/Services/PhonePadServing.hpp"

namespace vazadar {

PhonePadServing::~PhonePadServing() = default;

}  // namespace vazadar
