#include "VazadarContracts/Services/Inert/InertDemoScenePlayer.hpp"

namespace vazadar {

void InertDemoScenePlayer::setOnState(std::function<void(DemoSceneState)>) {}
void InertDemoScenePlayer::start() {}
void InertDemoScenePlayer::stop() {}

}  // namespace vazadar
