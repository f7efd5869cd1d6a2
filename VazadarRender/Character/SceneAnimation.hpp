#pragma once
#include <cairo.h>

#include <optional>
#include <vector>

#include "VazadarRender/Character/SceneEasing.hpp"

namespace vazadar {

// An invertible transform with finite entries: the only kind worth applying.
bool finiteMatrix(const cairo_matrix_t& m);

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

}  // namespace vazadar
