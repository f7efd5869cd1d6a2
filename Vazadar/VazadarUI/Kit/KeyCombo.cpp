#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/KeyCombo.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {
constexpr double capMinWidth = 18, capHeight = 20, capWidening = 3, capGap = 3;
}  // namespace

KeyCombo::KeyCombo(QStringList keys, QWidget* parent) : QWidget(parent), keys_(std::move(keys)) {
    setAccessibleName(keys_.join(u' '));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KeyCombo::capFont() const { return KitFonts::text(this, 11, QFont::Medium); }

std::vector<QRectF> KeyCombo::caps() const {
    std::vector<QRectF> out;
    const QFontMetricsF metrics(capFont());
    double x = 0;
    for (const auto& key : keys_) {
        const double width = std::max(capMinWidth, metrics.horizontalAdvance(key)) + 2 * capWidening;
        out.emplace_back(x, 0, width, capHeight);
        x += width + capGap;
    }
    return out;
}

QSize KeyCombo::sizeHint() const {
    const auto all = caps();
    if (all.empty()) return QSize(0, 0);
    return QSize(int(std::ceil(all.back().right())), int(capHeight));
}

void KeyCombo::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(capFont());
    const auto all = caps();
    const double top = (height() - capHeight) / 2;
    for (size_t i = 0; i < all.size(); ++i) {
        const QRectF cap = all[i].translated(0, top);
        const QPainterPath shape = continuousRoundedRect(cap, 4);
        KitShape::paint(painter, shape, theme.surface2, theme.hairStrong, 0.5);
        painter.setPen(theme.text);
        painter.drawText(cap, Qt::AlignCenter, keys_[qsizetype(i)]);
    }
}

}  // namespace vazadar
