#include "Vazadar/VazadarUI/Shell/KeypadOverlayPanel.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Shell/SurfacePlacement.hpp"

namespace vazadar {

namespace {
// Wayland lets only a popup place itself under the tray; elsewhere a tool window that floats.
Qt::WindowFlags panelFlags() {
    const Qt::WindowFlags common = Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (QGuiApplication::platformName().startsWith("wayland")) return Qt::Popup | common;
    return Qt::Tool | Qt::WindowStaysOnTopHint | common;
}
}  // namespace

KeypadOverlayPanel::KeypadOverlayPanel() : QWidget(nullptr, panelFlags()) {
    setObjectName("VazadarKeypadOverlay");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Seam: the popover's session grid replaces this placeholder.
    auto* content = new QLabel("Vazadar", scroll);
    content->setMinimumHeight(120);
    scroll->setWidget(content);
    layout->addWidget(scroll);
}

void KeypadOverlayPanel::position(const QRect& anchor) {
    const QRect target = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    auto* screen = QGuiApplication::screenAt(target.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : target;
    const auto placed = SurfacePlacement::under(target, visible, sizeHint().expandedTo(minimumSizeHint()), minimumWidth);
    if (geometry() != placed) setGeometry(placed);
}

void KeypadOverlayPanel::present() {
    show();
    raise();
}

}  // namespace vazadar
