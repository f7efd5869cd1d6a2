#include "VazadarContracts/Services/AwayEngineControlling.hpp"

namespace vazadar {

AwayEngineControlling::~AwayEngineControlling() = default;

}  // namespace vazadar
