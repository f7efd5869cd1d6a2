#pragma once
// The one process-wide character renderer: loads scene documents "Characters/<name>.json"
// from the resource folders on first use, keeps them for the life of the process and draws
// one state of a character into a Cairo context through a device-resolution bitmap.
#include <cairo.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Character/CharacterScene.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar {

class CharacterRenderer {
public:
    // Resource folders searched in order for "Characters/<name>.json".
    explicit CharacterRenderer(std::vector<std::filesystem::path> resourceFolders);
    static CharacterRenderer& shared();

    // Only lower-case ASCII letters, digits and "-".
    static bool acceptsName(std::string_view name);
    // A name fails once per process: a missing or refused document is remembered.
    std::shared_ptr<const CharacterScene> scene(std::string_view name);
    bool hasCharacter(std::string_view name) { return scene(name) != nullptr; }
    // The union of all states' bounds; none without a scene.
    std::optional<SceneRect> sceneBounds(std::string_view name);
    // The bounds of the activity's state; none for `empty`, without a scene or state.
    std::optional<SceneRect> stateBounds(std::string_view name, SessionActivity activity);
    // Seconds of the whole loop of a state; 0 without animations; none above 60 s.
    std::optional<double> loopPeriod(std::string_view name, SessionActivity activity);

    // Draws the state of the activity into the square of side min(width, height) at the
    // rectangle's origin. Does nothing for `empty`, a missing scene or a missing state.
    void draw(std::string_view name, SessionActivity activity, const CharacterRamp& ramp, cairo_t* target,
              const RectF& rect, const std::vector<RectF>& textRects, double time, std::string_view seed,
              std::optional<double> clockPhaseSeconds);

    // On a tile canvas of width × height (y down): the square of side min(width, height) stands
    // on the bottom edge, centred.
    void drawTile(std::string_view name, SessionActivity activity, const CharacterRamp& ramp, cairo_t* target,
                  double width, double height, const std::vector<RectF>& textRects, double time, std::string_view seed,
                  std::optional<double> clockPhaseSeconds);

    // The box, in scene units, that any state of the character ever inks (alpha 8 or more)
    // over its loop; none when nothing is ever visible. Computed once per character.
    std::optional<SceneRect> fixedInk(std::string_view name);

    // One compiled node into a context whose user space is the scene's; the caller holds the
    // render lock.
    static void drawNode(const SceneNode& node, cairo_t* cr, const CharacterRamp& ramp,
                         std::optional<double> clockPhaseSeconds, double time, double phase) {
        drawSceneNode(node, cr, ramp, clockPhaseSeconds, time, phase);
    }
    // The text keep-out pass over a freshly drawn square bitmap (scene-unit rectangles).
    static void quietBehindText(uint8_t* pixels, int stride, int pixelSide, const std::vector<RectF>& textRects,
                                const SceneRect& sceneBounds);

    // A phase of 0 to 9.999 s from a session identity, so sessions do not move in step.
    static double phaseOffset(std::string_view seed);

private:
    std::vector<std::filesystem::path> folders_;
    std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<const CharacterScene>> scenes_;
    std::set<std::string> missing_;
    std::unordered_map<std::string, SceneRect> fixedInkCache_;
};

// The six character colours of an activity from a palette: ramp colours 0 to 3, the fifth (or
// the fourth of a four-colour ramp) and the accent. None for a ramp of fewer than four colours or
// a missing accent.
std::optional<CharacterRamp> characterRamp(const OrbPalette& palette, SessionActivity activity);

}  // namespace vazadar
