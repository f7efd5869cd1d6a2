#include "VazadarScenes/Model/Scene.hpp"

#include <cmath>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarScenes/Model/Media.hpp"
#include "VazadarScenes/Model/SceneClock.hpp"

namespace vazadar {

Scene Scene::make(Fixed fixed) {
    Scene scene;
    scene.name = std::move(fixed.name.value);
    scene.framing = fixed.framing.value;
    scene.duration = fixed.duration.value;
    scene.loop = fixed.loop.value;
    scene.poster = fixed.poster.value;
    scene.warmup = fixed.warmup.value;
    scene.textHidden = fixed.textHidden.value;
    scene.sessions = std::move(fixed.sessions.value);
    scene.mode = std::move(fixed.mode.value);
    return scene;
}

int64_t Scene::frameCount() const { return saturatingIntegerCast<int64_t>(std::round(duration * sceneFramesPerSecond)); }

int64_t Scene::canvasPixels() const { return framing == Framing::orbCrop ? Media::orbCropCanvas : Media::padCanvas; }

Scene::ModeAt gridAtAllTimes() {
    return [](double) { return PadMode::grid(); };
}

Scene::ModeAt focusAtAllTimes(std::string uid) {
    return [uid = std::move(uid)](double) { return PadMode::focus(uid); };
}

}  // namespace vazadar
