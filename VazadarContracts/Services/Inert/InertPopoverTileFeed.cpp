#include "VazadarContracts/Services/Inert/InertPopoverTileFeed.hpp"

namespace vazadar {

void InertPopoverTileFeed::publish(const std::vector<KeyImage>&, double) {}
std::vector<KeyImage> InertPopoverTileFeed::tiles() const { return {}; }
double InertPopoverTileFeed::publishedTime() const { return {}; }

}  // namespace vazadar
