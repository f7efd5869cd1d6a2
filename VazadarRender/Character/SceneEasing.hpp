#pragma once
#include <cstdint>

namespace vazadar {

struct SceneEasing {
    bool steps = false;
    int64_t count = 1;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    double value(double x) const;
};

}  // namespace vazadar
