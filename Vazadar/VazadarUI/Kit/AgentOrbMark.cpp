#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"

namespace vazadar {

AgentOrbMark::AgentOrbMark(AgentDescriptor agent, SessionActivity activity, double size,
                           std::shared_ptr<OrbStillSource> source, QWidget* parent)
    : QWidget(parent), agent_(std::move(agent)), activity_(activity), size_(size), source_(std::move(source)) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void AgentOrbMark::setActivity(SessionActivity activity) {
    if (activity_ == activity) return;
    activity_ = activity;
    update();
}

QSize AgentOrbMark::sizeHint() const {
    const int side = int(std::ceil(size_));
    return QSize(side, side);
}

void AgentOrbMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, size_, size_);
    if (source_) {
        const int pixels = int(std::lround(size_ * devicePixelRatioF()));
        const QImage image = source_->orbImage(agent_, activity_, pixels);
        if (!image.isNull()) {
            painter.drawImage(box, image);
            return;
        }
    }
    const auto& palette = KitPalettes::palette(agent_.palette);
    const QColor top = KitPalettes::rampTop(palette, activity_);
    QRadialGradient fill(box.center() - QPointF(size_ * 0.12, size_ * 0.12), size_ * 0.6);
    fill.setColorAt(0, top.lighter(125));
    fill.setColorAt(1, top.darker(180));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box.adjusted(size_ * 0.08, size_ * 0.08, -size_ * 0.08, -size_ * 0.08));
}

}  // namespace vazadar
