#include "VazadarContracts/Services/AutoUpdating.hpp"

namespace vazadar {

AutoUpdating::~AutoUpdating() = default;

}  // namespace vazadar
