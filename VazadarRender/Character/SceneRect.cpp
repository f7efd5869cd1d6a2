#include "VazadarRender/Character/SceneRect.hpp"

#include <algorithm>

namespace vazadar {

SceneRect SceneRect::united(const SceneRect& o) const {
    if (null) return o;
    if (o.null) return *this;
    double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    double x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
    return SceneRect{x0, y0, x1 - x0, y1 - y0, false};
}

}  // namespace vazadar
