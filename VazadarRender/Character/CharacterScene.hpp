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

#include "VazadarRender/Character/SceneAnimation.hpp"
#include "VazadarRender/Character/ScenePath.hpp"
#include "VazadarRender/Character/SceneRect.hpp"
#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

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
