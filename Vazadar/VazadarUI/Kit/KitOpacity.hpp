#pragma once
// Draws a widget's face at one opacity as a whole: overlapping fills, borders and labels fade
// together instead of showing through each other.
#include <QPainter>
#include <QWidget>

#include <functional>

namespace vazadar {

struct KitOpacity {
    KitOpacity() = delete;
    // Calls `draw` with an antialiasing painter over `widget`; below full opacity it draws into
    // a layer first.
    static void paint(QWidget& widget, double opacity, const std::function<void(QPainter&)>& draw);
};

}  // namespace vazadar
