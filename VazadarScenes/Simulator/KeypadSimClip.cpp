#include "VazadarScenes/Simulator/KeypadSimClip.hpp"

#include "VazadarScenes/Simulator/KeypadSimStateRow.hpp"
#include "VazadarScenes/Simulator/SimKeypadFrames.hpp"
#include "VazadarScenes/Simulator/SimScript.hpp"
#include "VazadarScenes/Simulator/SimulatorScenes.hpp"

namespace vazadar {

namespace {

using S = KeypadSimClip::Surface;

constexpr int64_t hubKey = 8;
constexpr int64_t loopFrames = 120;
constexpr int64_t posterIntoLoop = 30;

// Page 0 shows slot s on key s; the actors' slots come from the grid order, not from a table.
int64_t keyOf(const std::string& uid) { return SimScript::slotByUID().at(uid); }

const std::vector<KeypadSimClip>& sharedGridClips() {
    static const std::vector<KeypadSimClip> clips = [] {
        const int64_t s1 = SimKeypadFrames::of("a1b1")->steadyStart;
        const int64_t s2 = SimKeypadFrames::of("a0b2")->steadyStart;
        const int64_t a = keyOf(SimScript::approvalUID());
        const int64_t b = keyOf(SimScript::questionUID());
        // A decision clip plays its intro once; its "-done" clip loops the steady part.
        const auto decided = [](std::string name, std::string scene, int64_t start, int64_t frames, bool loop,
                                int64_t steady, int64_t key) {
            return KeypadSimClip{std::move(name), std::move(scene), S::grid, start, frames, loop,
                                 steady + posterIntoLoop, key};
        };
        const auto waiting = [](std::string name, std::string scene, std::optional<int64_t> key) {
            return KeypadSimClip{std::move(name), std::move(scene), S::grid, 0, loopFrames, true, posterIntoLoop, key};
        };
        return std::vector<KeypadSimClip>{
            waiting("base", "wait", std::nullopt),
            waiting("a-wait", "wait", a),
            waiting("b-wait", "wait", b),
            waiting("hub-2", "wait", hubKey),
            decided("a-allow", "a1b1", 0, s1, false, s1, a),
            decided("a-allow-done", "a1b1", s1, loopFrames, true, s1, a),
            decided("b-light", "a1b1", 0, s1, false, s1, b),
            decided("b-light-done", "a1b1", s1, loopFrames, true, s1, b),
            decided("hub-0", "a1b1", s1, loopFrames, true, s1, hubKey),
            decided("a-deny", "a0b2", 0, s2, false, s2, a),
            decided("a-deny-done", "a0b2", s2, loopFrames, true, s2, a),
            decided("b-dark", "a0b2", 0, s2, false, s2, b),
            decided("b-dark-done", "a0b2", s2, loopFrames, true, s2, b),
            waiting("hub-1-a", "aonly", hubKey),
            waiting("hub-1-b", "bonly", hubKey),
        };
    }();
    return clips;
}

const std::vector<KeypadSimClip>& sharedFocusClips() {
    static const std::vector<KeypadSimClip> clips = [] {
        // A focus clip covers its whole scene.
        const auto focus = [](std::string name, int64_t frames, bool loop, int64_t poster) {
            std::string scene = name;
            return KeypadSimClip{std::move(name), std::move(scene), S::focus, 0, frames, loop, poster, std::nullopt};
        };
        return std::vector<KeypadSimClip>{
            focus("appr-loop", 60, true, 30),    focus("appr-allow", 48, false, 45), focus("appr-deny", 30, false, 15),
            focus("q-enter", 24, false, 18),     focus("q-loop", 60, true, 30),      focus("q-sel1-loop", 60, true, 30),
            focus("q-sel2-loop", 60, true, 30), focus("q-send1", 48, false, 45),    focus("q-send2", 48, false, 45),
        };
    }();
    return clips;
}

const std::vector<KeypadSimClip>& sharedClips() {
    static const std::vector<KeypadSimClip> clips = [] {
        std::vector<KeypadSimClip> out = sharedGridClips();
        const auto& focus = sharedFocusClips();
        out.insert(out.end(), focus.begin(), focus.end());
        return out;
    }();
    return clips;
}

}  // namespace

std::vector<KeypadSimClip> KeypadSimClip::gridClips() { return sharedGridClips(); }

std::vector<KeypadSimClip> KeypadSimClip::focusClips() { return sharedFocusClips(); }

std::vector<KeypadSimClip> KeypadSimClip::all() { return sharedClips(); }

std::optional<KeypadSimClip> KeypadSimClip::named(std::string_view name) {
    for (const auto& clip : sharedClips())
        if (clip.name == name) return clip;
    return std::nullopt;
}

Scene KeypadSimClip::scene(KeypadTheme theme, SiteMatte matte) const {
    return surface == Surface::focus ? simulatorFocusScene(sceneID, theme, matte)
                                     : simulatorGridScene(sceneID, theme, matte);
}

std::vector<KeypadSimStateRow> KeypadSimClip::stateRows(KeypadTheme theme, SiteMatte matte) const {
    return KeypadSimStateRow::rows(scene(theme, matte), sceneFrameStart, frames);
}

}  // namespace vazadar
