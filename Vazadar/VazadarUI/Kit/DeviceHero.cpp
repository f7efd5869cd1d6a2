#include "Vazadar/VazadarUI/Kit/DeviceHero.hpp"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"

namespace vazadar {

namespace {

constexpr double keySide = 118;
constexpr double keyGap = 40;

QColor white(double opacity) {
    QColor colour(255, 255, 255);
    colour.setAlphaF(opacity);
    return colour;
}

// A vertical gradient over `box`.
QLinearGradient vertical(const QRectF& box, std::initializer_list<std::pair<double, QColor>> stops) {
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    for (const auto& [at, colour] : stops) gradient.setColorAt(at, colour);
    return gradient;
}

// A 1-point border inside `box`'s rounded outline.
void innerBorder(QPainter& painter, const QRectF& box, double radius, const QBrush& brush) {
    painter.setPen(QPen(brush, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));
}

}  // namespace

DeviceHero::DeviceHero(QImage image, double panelSize, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), panelSize_(panelSize) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    const double u = unit();
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(18 * u + 6);
    shadow->setOffset(0, 10 * u + 4);
    setGraphicsEffect(shadow);
    describe();
}

void DeviceHero::setImage(QImage image) {
    image_ = std::move(image);
    describe();
    update();
}

void DeviceHero::describe() {
    setAccessibleName(showsImage() ? QStringLiteral("Live keypad frame") : QStringLiteral("Keypad, keys dark"));
}

QSize DeviceHero::sizeHint() const {
    const double u = unit();
    return QSize(int(std::lround(panelSize_ + 68 * u)), int(std::lround(panelSize_ + 184 * u)));
}

void DeviceHero::paintEvent(QPaintEvent*) {
    const double u = unit();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Body.
    const QRectF body(0, 0, panelSize_ + 68 * u, panelSize_ + 184 * u);
    painter.fillPath(continuousRoundedRect(body, 44 * u), vertical(body, {{0, QColor(42, 39, 36)}, {1, QColor(22, 20, 18)}}));
    innerBorder(painter, body, 44 * u, vertical(body, {{0, white(0.14)}, {1, white(0.02)}}));

    // Display, masked to the nine key faces.
    const QRectF display(34 * u, 34 * u, panelSize_, panelSize_);
    const auto keyBox = [&](int row, int column) {
        return QRectF(display.left() + column * (keySide + keyGap) * u, display.top() + row * (keySide + keyGap) * u,
                      keySide * u, keySide * u);
    };
    QPainterPath faces;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) faces.addPath(continuousRoundedRect(keyBox(row, column), 10 * u));
    painter.save();
    painter.setClipPath(faces);
    painter.fillRect(display, Qt::black);
    if (showsImage()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, interpolates());
        painter.drawImage(display, image_);
    } else {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) painter.fillRect(keyBox(row, column), QColor(11, 9, 8));
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF key = keyBox(row, column);
            painter.fillPath(continuousRoundedRect(key, 10 * u),
                             vertical(key, {{0, white(0.07)}, {0.5, white(0)}, {1, white(0)}}));
            innerBorder(painter, key, 10 * u, white(0.08));
        }
    }
    painter.restore();

    // The two buttons under the left and middle columns.
    for (int column = 0; column < 2; ++column) {
        const QRectF button(display.left() + column * (keySide + keyGap) * u, display.bottom() + 36 * u, keySide * u, 78 * u);
        painter.fillPath(continuousRoundedRect(button, 14 * u),
                         vertical(button, {{0, QColor(31, 28, 25)}, {1, QColor(18, 17, 16)}}));
        innerBorder(painter, button, 14 * u, white(0.07));
    }
}

}  // namespace vazadar
