#pragma once
// A compiled character scene: per state, an immutable tree of groups and shapes in a
// 120 × 120 unit square (y down), with slot paints, gradients and looping animations.
#include <cairo.h>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

struct SceneRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool null = true;
    bool operator==(const SceneRect&) const = default;
    SceneRect united(const SceneRect& other) const;
};

struct ScenePath {
    enum class Op { move, line, curve, close };
    struct Step {
        Op op = Op::move;
        double v[6] = {0, 0, 0, 0, 0, 0};
    };
    std::vector<Step> steps;
    void addTo(cairo_t* cr) const;
    SceneRect bounds() const;
};

// Reads the outline syntax: absolute M, L, C, Z; whitespace separates; no commas.
std::optional<ScenePath> parseScenePath(std::string_view text);

struct ScenePaint {
    enum class Kind { slot, literal, gradient };
    struct Stop {
        double offset = 0;
        int slot = -1;  // -1 for a literal colour
        uint32_t hex = 0;
        double paintAlpha = 1;
        double opacity = 1;
    };
    Kind kind = Kind::slot;
    double alpha = 1;
    int slot = 0;
    uint32_t hex = 0;
    bool linear = true;
    double c[4] = {0, 0, 0, 0};  // x1 y1 x2 y2, or cx cy rx ry
    std::vector<Stop> stops;
};

struct SceneStroke {
    ScenePaint paint;
    double width = 1;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    std::vector<double> dash;
};

struct SceneEasing {
    bool steps = false;
    int64_t count = 1;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    double value(double x) const;
};

struct SceneTransformOp {
    enum class Kind { translate, scale, rotate };
    Kind kind = Kind::translate;
    std::vector<double> values;
};

struct SceneKeyframe {
    double t = 0;
    double opacity = 1;
    std::vector<SceneTransformOp> transform;
};

struct SceneAnimation {
    double duration = 1;
    SceneEasing easing;
    double originX = 0, originY = 0;
    std::vector<SceneKeyframe> keyframes;
    // Progress in [0, 1) at a time (phase already added), or on the demo loop clock.
    double progress(double time, double phase, std::optional<double> clockPhaseSeconds) const;
    // Concatenates the transform onto the context; the opacity factor, or none when the
    // transform is degenerate and nothing should be drawn.
    std::optional<double> apply(cairo_t* cr, double time, double phase, std::optional<double> clockPhaseSeconds) const;
};

struct SceneNode {
    bool group = false;
    cairo_matrix_t matrix{1, 0, 0, 1, 0, 0};
    double opacity = 1;
    std::vector<ScenePath> clip;
    std::vector<std::shared_ptr<const SceneNode>> children;
    ScenePath path;
    std::optional<ScenePaint> fill;
    std::optional<SceneStroke> stroke;
    std::optional<SceneAnimation> animation;
    SceneRect bounds;
};
using SceneNodeRef = std::shared_ptr<const SceneNode>;

struct CharacterSceneState {
    std::vector<SceneNodeRef> nodes;
    SceneRect bounds;
};

struct CharacterScene {
    std::string id;
    std::map<std::string, CharacterSceneState> states;
    SceneRect bounds;
    const CharacterSceneState* state(std::string_view name) const;
};

// Decodes and checks a scene document; a refused document names its first fault.
std::expected<CharacterScene, std::string> parseCharacterScene(std::span<const uint8_t> bytes);
std::expected<CharacterScene, std::string> parseCharacterScene(std::string_view text);

// Draws one node with the given colours. The caller holds the render lock.
void drawSceneNode(const SceneNode& node, cairo_t* cr, const CharacterRamp& ramp,
                   std::optional<double> clockPhaseSeconds, double time, double phase);

}  // namespace vazadar
