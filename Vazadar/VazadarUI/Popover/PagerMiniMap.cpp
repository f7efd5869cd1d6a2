#include "Vazadar/VazadarUI/Popover/PagerMiniMap.hpp"

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerThumbnail.hpp"

namespace vazadar {

namespace {

bool anyBreathes(const std::vector<std::vector<std::optional<PagerOrbLook>>>& looks) {
    return std::ranges::any_of(looks, [](const auto& page) {
        return std::ranges::any_of(page, [](const auto& look) { return look && look->breathes; });
    });
}

}  // namespace

bool PagerMiniMap::Value::operator==(const Value& other) const {
    if (model != other.model || metrics != other.metrics || capacity != other.capacity || looks != other.looks ||
        reduceMotion != other.reduceMotion) {
        return false;
    }
    return breath == other.breath || !anyBreathes(looks);
}

PagerMiniMap::PagerMiniMap(QWidget* parent) : QWidget(parent) {}

PagerMiniMap::Range PagerMiniMap::visibleRange(int64_t capacity, int64_t pageCount, int64_t current) {
    const int64_t c = std::max<int64_t>(1, capacity);
    if (c >= pageCount) return {0, std::max<int64_t>(0, pageCount)};
    const int64_t half = (c - 1) / 2;
    int64_t start = std::max<int64_t>(0, current - half);
    start = std::min(pageCount - c, start);
    return {start, start + c};
}

std::string PagerMiniMap::pageValue(const PagerBarModel::Page& page) {
    int64_t occupied = 0, waiting = 0;
    for (const auto& cell : page.cells) {
        if (!cell) continue;
        ++occupied;
        if (isWaiting(cell->activity)) ++waiting;
    }
    std::string text = std::to_string(occupied) + " sessions";
    if (waiting > 0) text += ", " + std::to_string(waiting) + " waiting";
    return text;
}

bool PagerMiniMap::apply(const Value& value, std::function<void(int64_t page)> jump) {
    jump_ = std::move(jump);
    if (value_ && *value_ == value) return false;
    value_ = value;
    const auto& model = value.model;
    const auto pageCount = int64_t(model.pages.size());
    const Range range = visibleRange(value.capacity, pageCount, model.current);
    const double s = value.metrics.scale();
    const auto shown = size_t(range.end - range.start);
    while (thumbnails_.size() > shown) {
        delete thumbnails_.back();
        thumbnails_.pop_back();
    }
    while (thumbnails_.size() < shown) {
        auto* thumbnail = new PagerThumbnail(this);
        const size_t index = thumbnails_.size();
        connect(thumbnail, &QAbstractButton::clicked, this, [this, index] {
            if (!value_ || !value_->model.mapInteractive || index >= pagesShown_.size()) return;
            const int64_t page = pagesShown_[index];
            if (page != value_->model.current && jump_) jump_(page);
        });
        thumbnail->show();
        thumbnails_.push_back(thumbnail);
    }
    pagesShown_.clear();
    for (size_t i = 0; i < shown; ++i) {
        const int64_t page = range.start + int64_t(i);
        pagesShown_.push_back(page);
        const bool fadedFirst = i == 0 && range.start > 0;
        const bool fadedLast = i + 1 == shown && range.end < pageCount;
        PagerThumbnail::Look look;
        if (size_t(page) < value.looks.size()) look.looks = value.looks[size_t(page)];
        look.current = page == model.current;
        look.breath = value.breath;
        look.opacity = fadedFirst || fadedLast ? 0.45 : 1;
        look.metrics = value.metrics;
        auto* thumbnail = thumbnails_[i];
        thumbnail->apply(std::move(look));
        thumbnail->move(int(std::lround(double(i) * 67 * s)), 0);
        const QString label = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount);
        thumbnail->setAccessibleName(label);
        thumbnail->setAccessibleDescription(QString::fromStdString(pageValue(model.pages[size_t(page)])));
        thumbnail->setToolTip(model.mapInteractive ? label : QString());
        thumbnail->setCheckable(true);
        thumbnail->setChecked(page == model.current);
        thumbnail->setEnabled(model.mapInteractive);
    }
    setFixedSize(sizeHint());
    update();
    return true;
}

QSize PagerMiniMap::sizeHint() const {
    if (!value_) return {0, 0};
    const double s = value_->metrics.scale();
    const auto shown = double(thumbnails_.size());
    return {int(std::ceil(shown * 67 * s)), int(std::ceil(37 * s + 2 * std::max(s, 1.0)))};
}

}  // namespace vazadar
