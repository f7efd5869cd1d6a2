#include "Vazadar/VazadarUI/Kit/SettingsRowBox.hpp"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vazadar {

namespace {

// An item's size as the rule asks for it: without a width its ideal size; with one, no wider
// than its ideal width and as tall as it needs at that width.
SettingsRowLayout::Size itemSize(QLayoutItem* item, std::optional<double> width) {
    // A part counts unless hidden on purpose: a row not on screen yet still has its parts, so
    // widgets are asked directly (a layout item answers nothing for a widget not shown).
    QSize ideal;
    std::function<int(int)> heightFor;
    if (auto* widget = item->widget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) return {};
        ideal = widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
        if (widget->hasHeightForWidth()) heightFor = [widget](int w) { return widget->heightForWidth(w); };
    } else {
        if (item->isEmpty()) return {};
        ideal = item->sizeHint();
        if (item->hasHeightForWidth()) heightFor = [item](int w) { return item->heightForWidth(w); };
    }
    double w = std::max(0, ideal.width());
    if (width) w = std::min(*width, w);
    double h = std::max(0, ideal.height());
    if (heightFor) h = heightFor(int(std::floor(w)));
    return {w, h};
}

}  // namespace

SettingsRowBox::SettingsRowBox(SettingsRowLayout rule, QWidget* parent) : QLayout(parent), rule_(rule) {
    setContentsMargins(0, 0, 0, 0);
}

SettingsRowBox::~SettingsRowBox() {
    for (auto* item : items_) delete item;
}

void SettingsRowBox::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* SettingsRowBox::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

QLayoutItem* SettingsRowBox::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    auto* item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

std::vector<SettingsRowLayout::Part> SettingsRowBox::parts() const {
    std::vector<SettingsRowLayout::Part> out;
    for (size_t i = 0; i < std::min<size_t>(items_.size(), 2); ++i)
        out.push_back([item = items_[i]](std::optional<double> width) { return itemSize(item, width); });
    return out;
}

QSize SettingsRowBox::sizeHint() const {
    const auto p = parts();
    const auto size = rule_.sizeThatFits(std::nullopt, p);
    const auto m = contentsMargins();
    return QSize(int(std::ceil(size.width)) + m.left() + m.right(), int(std::ceil(size.height)) + m.top() + m.bottom());
}

QSize SettingsRowBox::minimumSize() const {
    const auto m = contentsMargins();
    // Narrow enough to stack; the height then follows the width.
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

int SettingsRowBox::heightForWidth(int width) const {
    const auto p = parts();
    const auto m = contentsMargins();
    const auto size = rule_.sizeThatFits(double(width - m.left() - m.right()), p);
    return int(std::ceil(size.height)) + m.top() + m.bottom();
}

void SettingsRowBox::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = contentsRect();
    const auto p = parts();
    if (p.empty()) return;
    const SettingsRowLayout::Frame bounds{double(inner.x()), double(inner.y()), double(inner.width()),
                                          double(inner.height())};
    sideBySide_ = rule_.measure(bounds.width, p).sideBySide;
    const auto placed = rule_.place(bounds, p);
    auto toRect = [](const SettingsRowLayout::Frame& f) {
        return QRect(int(std::lround(f.x)), int(std::lround(f.y)), int(std::ceil(f.width)), int(std::ceil(f.height)));
    };
    if (placed.label) items_[0]->setGeometry(toRect(*placed.label));
    if (placed.control && items_.size() >= 2) items_[1]->setGeometry(toRect(*placed.control));
    for (size_t i = 2; i < items_.size(); ++i) items_[i]->setGeometry(QRect());
}

}  // namespace vazadar
