#pragma once
#include <cairo.h>

#include <optional>
#include <string_view>
#include <vector>

#include "VazadarRender/Character/SceneRect.hpp"

namespace vazadar {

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

}  // namespace vazadar
