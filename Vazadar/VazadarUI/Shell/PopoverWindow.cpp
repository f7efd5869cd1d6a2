#include "Vazadar/VazadarUI/Shell/PopoverWindow.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Shell/SurfacePlacement.hpp"

namespace vazadar {

PopoverWindow::PopoverWindow() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName("VazadarPopover");
    setAccessibleName("Vazadar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setContent(new QLabel("Vazadar", this));
}

void PopoverWindow::setContent(QWidget* content) {
    delete content_;
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

void PopoverWindow::setClosesOnClickElsewhere(bool closes) {
    closesOnClickElsewhere_ = closes;
    setWindowFlags(closes ? (Qt::Popup | Qt::FramelessWindowHint)
                          : (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
}

void PopoverWindow::showUnder(const QRect& anchor) {
    adjustSize();
    const QRect target = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    auto* screen = QGuiApplication::screenAt(target.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : target;
    setGeometry(SurfacePlacement::under(target, visible, size()));
    show();
    raise();
    activateWindow();
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (onClosed_) onClosed_();
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vazadar
