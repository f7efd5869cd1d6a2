#include "VazadarContracts/Services/DemoScenePlaying.hpp"

namespace vazadar {

DemoScenePlaying::~DemoScenePlaying() = default;

}  // namespace vazadar
