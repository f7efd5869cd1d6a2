#pragma once
// Where a popup surface goes: centred under its anchor, inside the visible area.
#include <QRect>
#include <QSize>

namespace vazadar {

struct SurfacePlacement {
    SurfacePlacement() = delete;
    // Width at least `minimumWidth`; no larger than the visible area in either direction. The
    // surface hangs from the anchor's lower edge, kept inside `visible`.
    static QRect under(const QRect& anchor, const QRect& visible, QSize content, int minimumWidth = 340);
};

}  // namespace vazadar
