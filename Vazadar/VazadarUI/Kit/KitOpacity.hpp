#pragma once
// Draws a widget's face at one opacity as a whole: overlapping fills, borders and labels fade
// together instead of showing through each other.
#include <QAbstractButton>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace vazadar {

struct KitOpacity {
    KitOpacity() = delete;
    // A button's opacity: 0.45 disabled, else 0.75 while pressed and 1 at rest.
    static double ofButton(const QAbstractButton& button);
    // Calls `draw` with an antialiasing painter over `widget`; below full opacity it draws into
    // a layer first.
    static void paint(QWidget& widget, double opacity, const std::function<void(QPainter&)>& draw);
};

}  // namespace vazadar
