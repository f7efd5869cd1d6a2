#include "Vazadar/VazadarUI/Popover/PagerBar.hpp"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Kit/ClearButton.hpp"
#include "Vazadar/VazadarUI/Kit/UnitCurve.hpp"
#include "Vazadar/VazadarUI/Popover/PagerArrowPairFace.hpp"
#include "Vazadar/VazadarUI/Popover/PagerMenuButton.hpp"
#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

namespace vazadar {

PagerBar::PagerBar(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent)
    : QWidget(parent),
      face_(new PagerArrowPairFace(centres, this)),
      previous_(new ClearButton(this)),
      next_(new ClearButton(this)),
      map_(new PagerMiniMap(this)),
      status_(new PagerDeviceStatusButton(centres, this)),
      menu_(new PagerMenuButton(centres, this)),
      arrowOpacity_(std::make_unique<PagerTween>(PagerTween::fadeCurve(), 280, 1, [this] { placeArrows(); }, this)),
      arrowShift_(std::make_unique<PagerTween>(PagerTween::moveCurve(), 420, 0, [this] { placeArrows(); }, this)) {
    map_->installEventFilter(this);
    connect(previous_, &QAbstractButton::clicked, this, [this] {
        if (fields_.page) fields_.page(-1);
    });
    connect(next_, &QAbstractButton::clicked, this, [this] {
        if (fields_.page) fields_.page(1);
    });
}

PagerBar::~PagerBar() { map_->removeEventFilter(this); }

int64_t PagerBar::capacity(double width, const PagerBarMetrics& metrics) {
    const double s = metrics.scale();
    const double sides = std::max(72 * s + 1, 150 * s + 2);
    const double fit = std::floor((width - 24 * s - 2 * sides) / (67 * s));
    if (!(fit >= 1)) return 1;
    return fit > 1e6 ? int64_t(1e6) : int64_t(fit);
}

double PagerBar::breath(std::optional<double> clock, bool reduceMotion) {
    if (!clock || reduceMotion) return 1;
    const double cycle = *clock / 3.2;
    const double t = 2 * (cycle - std::floor(cycle));
    const UnitCurve ease = UnitCurve::easeInOut();
    return t < 1 ? 1 - 0.25 * ease(t) : 0.75 + 0.25 * ease(t - 1);
}

CornerRadii PagerBar::backgroundRadii(const PagerBarMetrics& metrics) {
    const double bottom = metrics.bottomCornerRadius();
    return {9, 9, bottom, bottom};
}

void PagerBar::apply(Fields fields) {
    fields_ = std::move(fields);
    const auto& model = fields_.model;
    const auto& metrics = fields_.metrics;
    const double s = metrics.scale();
    const double height = metrics.height;
    setFixedSize(int(std::lround(fields_.width)), int(std::lround(height)));

    // Arrows: reserved width even when no arrow is live, so the map stays centred.
    const bool live = model.showsPrevious || model.showsNext;
    const bool animate = applied_ && !fields_.reduceMotion;
    face_->apply(metrics, model.showsPrevious, model.showsNext, true, fields_.reduceMotion);
    const int cell = int(std::ceil(36 * s));
    previous_->setFixedSize(cell, cell);
    next_->setFixedSize(cell, cell);
    previous_->setEnabled(live && model.showsPrevious);
    next_->setEnabled(live && model.showsNext);
    previous_->setVisible(live);
    next_->setVisible(live);
    arrowOpacity_->setTarget(live ? 1 : 0, animate);
    arrowShift_->setTarget(live ? 0 : 1, animate);
    placeArrows();
    const QString previousLabel = QString::fromStdString(fields_.previousLabel);
    const QString nextLabel = QString::fromStdString(fields_.nextLabel);
    previous_->setToolTip(previousLabel);
    previous_->setAccessibleName(previousLabel);
    next_->setToolTip(nextLabel);
    next_->setAccessibleName(nextLabel);

    // Mini map, centred.
    PagerMiniMap::Value value;
    value.model = model;
    value.metrics = metrics;
    value.capacity = capacity(fields_.width, metrics);
    for (const auto& page : model.pages) {
        std::vector<std::optional<PagerOrbLook>> looks;
        for (const auto& c : page.cells) {
            if (c && fields_.palette) looks.push_back(PagerOrbLook::make(c->activity, fields_.palette(c->agent)));
            else looks.emplace_back();
        }
        value.looks.push_back(std::move(looks));
    }
    value.breath = breath(fields_.clock, fields_.reduceMotion);
    value.reduceMotion = fields_.reduceMotion;
    const int64_t current = model.current;
    map_->apply(value, [page = fields_.page, current](int64_t i) {
        if (page) page(i - current);
    });
    centreMap();

    // Right area: status button, then the menu button.
    const PagerDeviceStatus shownDevice = status_->status();
    status_->apply(metrics, fields_.device, fields_.opens, fields_.reduceMotion,
                   animate && shownDevice != fields_.device);
    menu_->apply(metrics, fields_.menuItems);
    const double right = fields_.width - 6 * s;
    const double menuX = right - 36 * s;
    const double statusX = menuX - 6 * s - (3 * 36 * s + 2);
    const double arrowY = (height - 36 * s) / 2;
    menu_->move(int(std::lround(menuX)), int(std::lround(arrowY)));
    status_->move(int(std::lround(statusX)), int(std::lround(arrowY)));
    applied_ = true;
    update();
}

void PagerBar::placeArrows() {
    const double s = fields_.metrics.scale();
    const double x = 6 * s - 12 * s * arrowShift_->value();
    const double y = (fields_.metrics.height - 36 * s) / 2;
    face_->move(int(std::lround(x)), int(std::lround(y)));
    face_->setFaceOpacity(arrowOpacity_->value());
    face_->setVisible(arrowOpacity_->value() > 0);
    previous_->move(int(std::lround(x)), int(std::lround(y)));
    next_->move(int(std::lround(x + 36 * s + 1)), int(std::lround(y)));
}

void PagerBar::centreMap() {
    map_->move(int(std::lround((fields_.width - map_->width()) / 2)),
               int(std::lround((fields_.metrics.height - map_->height()) / 2)));
}

bool PagerBar::eventFilter(QObject* watched, QEvent* event) {
    // The map changes width while its slots grow and shrink.
    if (watched == map_ && event->type() == QEvent::Resize) centreMap();
    return QWidget::eventFilter(watched, event);
}

void PagerBar::panelClosed() { status_->panelClosed(); }

void PagerBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(unevenRoundedRect(QRectF(rect()), backgroundRadii(fields_.metrics), CornerStyle::continuous),
               QColor(0x0B, 0x0B, 0x0A));
}

}  // namespace vazadar
