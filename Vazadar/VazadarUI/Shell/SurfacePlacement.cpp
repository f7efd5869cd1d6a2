#include "Vazadar/VazadarUI/Shell/SurfacePlacement.hpp"

#include <algorithm>

namespace vazadar {

QRect SurfacePlacement::under(const QRect& anchor, const QRect& visible, QSize content, int minimumWidth) {
    const int width = std::min(visible.width(), std::max(content.width(), minimumWidth));
    const int height = std::min(visible.height(), std::max(content.height(), 1));
    int x = anchor.x() + anchor.width() / 2 - width / 2;
    x = std::max(x, visible.left());
    x = std::min(x, visible.left() + visible.width() - width);
    // Y grows downwards: hang from the anchor's bottom, or sit on its top when a panel at
    // the screen's bottom leaves no room below; then stay inside the visible area.
    const int bottom = visible.top() + visible.height();
    int y = anchor.bottom() + 1;
    if (y + height > bottom && anchor.top() - height >= visible.top()) y = anchor.top() - height;
    y = std::min(y, bottom - height);
    y = std::max(y, visible.top());
    return QRect(x, y, width, height);
}

}  // namespace vazadar
