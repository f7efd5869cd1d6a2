#include "Vazadar/VazadarUI/Kit/AgentEnabledSwitch.hpp"

#include <QPainter>

#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

AgentEnabledSwitch::AgentEnabledSwitch(const AgentDescriptor& agent, bool on, std::function<void(bool)> onChange,
                                       QWidget* parent)
    : QAbstractButton(parent),
      tint_(KitPalettes::rampTop(KitPalettes::palette(agent.palette), SessionActivity::thinking)),
      onChange_(std::move(onChange)) {
    setCheckable(true);
    setChecked(on);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(agent.displayName));
}

// The value follows the model: a click asks for the change, and the next model sets it.
void AgentEnabledSwitch::nextCheckState() {
    if (onChange_) onChange_(!isChecked());
}

void AgentEnabledSwitch::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    painter.setPen(QPen(theme.hairStrong, 1));
    painter.setBrush(isChecked() ? tint_ : theme.well);
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(255, 255, 255) : theme.dim);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace vazadar
