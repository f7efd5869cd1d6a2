#pragma once
// One hit box on a pane's focus canvas; positions and sizes are fractions of the canvas.
#include <cstdint>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct PaneFocusRect {
    std::string id;
    int64_t key = 0;
    std::string role;
    std::string action;
    std::string label;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    // "id", "key", "role", "action", "label", "x", "y", "w", "h".
    JSONValue jsonObject() const;

    bool operator==(const PaneFocusRect&) const = default;
};

}  // namespace vazadar
