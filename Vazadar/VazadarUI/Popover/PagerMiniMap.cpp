#include "Vazadar/VazadarUI/Popover/PagerMiniMap.hpp"

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerThumbnail.hpp"
#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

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

struct PagerMiniMap::Slot {
    int64_t page = 0;
    PagerThumbnail* thumbnail = nullptr;
    bool leaving = false;
    std::unique_ptr<PagerTween> growth;  // while entering or leaving
};

PagerMiniMap::~PagerMiniMap() = default;

PagerMiniMap::Slot* PagerMiniMap::find(int64_t page) const {
    for (const auto& slot : slots_)
        if (slot->page == page) return slot.get();
    return nullptr;
}

bool PagerMiniMap::apply(const Value& value, std::function<void(int64_t page)> jump) {
    jump_ = std::move(jump);
    if (value_ && *value_ == value) return false;
    const auto& model = value.model;
    const auto pageCount = int64_t(model.pages.size());
    const Range range = visibleRange(value.capacity, pageCount, model.current);
    // Slots enter and leave with an animation only when the window or the page count moved.
    bool animate = false;
    if (value_ && !value.reduceMotion) {
        const auto oldCount = int64_t(value_->model.pages.size());
        animate = oldCount != pageCount ||
                  visibleRange(value_->capacity, oldCount, value_->model.current) != range;
    }
    value_ = value;
    dropGone();

    for (auto it = slots_.begin(); it != slots_.end();) {
        Slot& slot = **it;
        const bool inWindow = slot.page >= range.start && slot.page < range.end;
        if (!inWindow && !animate) {
            delete slot.thumbnail;
            it = slots_.erase(it);
            continue;
        }
        if (!inWindow && !slot.leaving) {
            slot.leaving = true;
            slot.thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (!slot.growth) {
                const int64_t page = slot.page;
                slot.growth = std::make_unique<PagerTween>(PagerTween::moveCurve(), 420, 1, [this, page] {
                    Slot* moving = find(page);
                    if (!moving || !moving->growth) return;
                    // Gone: dropped once this step has returned.
                    if (moving->leaving && moving->growth->value() <= 0)
                        QMetaObject::invokeMethod(this, [this] { dropGone(); }, Qt::QueuedConnection);
                    layoutSlots();
                }, this);
            }
            slot.growth->setTarget(0, true);
        }
        ++it;
    }

    for (int64_t page = range.start; page < range.end; ++page) {
        Slot* slot = find(page);
        if (slot && slot->leaving) {
            // Back before it had gone: grow again from where it is.
            slot->leaving = false;
            slot->thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            if (slot->growth) slot->growth->setTarget(1, animate);
        }
        if (!slot) {
            auto fresh = std::make_unique<Slot>();
            fresh->page = page;
            fresh->thumbnail = new PagerThumbnail(this);
            connect(fresh->thumbnail, &QAbstractButton::clicked, this, [this, page] {
                if (!value_ || !value_->model.mapInteractive) return;
                if (page != value_->model.current && jump_) jump_(page);
            });
            if (animate) {
                fresh->growth = std::make_unique<PagerTween>(PagerTween::moveCurve(), 420, 0, [this] { layoutSlots(); }, this);
                fresh->growth->setTarget(1, true);
            }
            fresh->thumbnail->show();
            const auto at = std::ranges::find_if(slots_, [page](const auto& other) { return other->page > page; });
            slot = slots_.insert(at, std::move(fresh))->get();
        }
        const bool fadedFirst = page == range.start && range.start > 0;
        const bool fadedLast = page + 1 == range.end && range.end < pageCount;
        PagerThumbnail::Look look;
        if (size_t(page) < value.looks.size()) look.looks = value.looks[size_t(page)];
        look.current = page == model.current;
        look.breath = value.breath;
        look.opacity = fadedFirst || fadedLast ? 0.45 : 1;
        look.metrics = value.metrics;
        look.reduceMotion = value.reduceMotion;
        auto* thumbnail = slot->thumbnail;
        thumbnail->apply(std::move(look), animate);
        const QString label = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount);
        thumbnail->setAccessibleName(label);
        thumbnail->setAccessibleDescription(QString::fromStdString(pageValue(model.pages[size_t(page)])));
        thumbnail->setToolTip(model.mapInteractive ? label : QString());
        thumbnail->setCheckable(true);
        thumbnail->setChecked(page == model.current);
        thumbnail->setEnabled(model.mapInteractive);
    }
    layoutSlots();
    return true;
}

void PagerMiniMap::dropGone() {
    const auto gone = [](const auto& slot) {
        return slot->leaving && slot->growth && !slot->growth->running() && slot->growth->value() <= 0;
    };
    bool dropped = false;
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (!gone(*it)) {
            ++it;
            continue;
        }
        delete (*it)->thumbnail;
        it = slots_.erase(it);
        dropped = true;
    }
    if (dropped) layoutSlots();
}

void PagerMiniMap::layoutSlots() {
    if (!value_) return;
    const double slotWidth = 67 * value_->metrics.scale();
    double x = 0;
    for (const auto& slot : slots_) {
        if (slot->growth && !slot->leaving && !slot->growth->running() && slot->growth->value() >= 1)
            slot->growth.reset();
        if (slot->growth) {
            const PagerThumbnailGrowth growth{slot->growth->value(), !slot->leaving, slotWidth};
            slot->thumbnail->setGrowth(growth);
        } else if (slot->thumbnail->growth()) {
            slot->thumbnail->setGrowth({1, true, slotWidth});
        }
        slot->thumbnail->move(int(std::lround(x)), 0);
        x += slot->growth ? slot->growth->value() * slotWidth : slotWidth;
    }
    setFixedSize(sizeHint());
    update();
}

std::vector<PagerThumbnail*> PagerMiniMap::thumbnails() const {
    std::vector<PagerThumbnail*> shown;
    for (const auto& slot : slots_)
        if (!slot->leaving) shown.push_back(slot->thumbnail);
    return shown;
}

std::vector<int64_t> PagerMiniMap::slotPages() const {
    std::vector<int64_t> pages;
    for (const auto& slot : slots_) pages.push_back(slot->page);
    return pages;
}

PagerThumbnail* PagerMiniMap::slotThumbnail(int64_t page) const {
    const Slot* slot = find(page);
    return slot ? slot->thumbnail : nullptr;
}

PagerTween* PagerMiniMap::growthTween(int64_t page) const {
    const Slot* slot = find(page);
    return slot ? slot->growth.get() : nullptr;
}

QSize PagerMiniMap::sizeHint() const {
    if (!value_) return {0, 0};
    const double s = value_->metrics.scale();
    double width = 0;
    for (const auto& slot : slots_) width += slot->growth ? slot->growth->value() * 67 * s : 67 * s;
    return {int(std::ceil(width)), int(std::ceil(37 * s + 2 * std::max(s, 1.0)))};
}

}  // namespace vazadar
