#include "VazadarContracts/Services/PopoverTileFeeding.hpp"

namespace vazadar {

PopoverTileFeeding::~PopoverTileFeeding() = default;

}  // namespace vazadar
