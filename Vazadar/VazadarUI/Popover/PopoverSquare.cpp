#include "Vazadar/VazadarUI/Popover/PopoverSquare.hpp"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Popover/PadImageView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverFeedImage.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSquareMenu.hpp"

namespace vazadar {

PopoverSquare::PopoverSquare(PopoverTileFeed* feed, PopoverPressRegistry& presses, QWidget* parent)
    : QWidget(parent), feed_(feed), press_(new PopoverPressView(presses, this)) {}

PopoverSquare::~PopoverSquare() {
    // A square that goes away releases its key once: through a held press, else directly.
    if (press_->pressing()) press_->cancelPress();
    else if (cancelKeyPress_) cancelKeyPress_(key_);
}

void PopoverSquare::apply(const KeyContent& content, int64_t key, const PopoverModel& model,
                          const PopoverActions& actions, std::function<void()> tap,
                          std::function<void(const SessionSnapshot&)> review, Date now) {
    // A new layout generation ends a held press with the old closures, before they change.
    if (generation_ && *generation_ != model.layout.generation) press_->cancelPress();
    generation_ = model.layout.generation;
    content_ = content;
    key_ = key;
    style_ = model.tileStyle;
    actions_ = actions;
    tap_ = std::move(tap);
    review_ = std::move(review);
    cancelKeyPress_ = actions.cancelKeyPress;
    corners_ = PopoverSquareRules::corners(model, key);
    image_ = nullptr;
    source_.reset();
    if (style_ == PopoverTileStyle::detail) {
        if (model.detailTiles)
            if (auto it = model.detailTiles->find(key); it != model.detailTiles->end()) image_ = it->second;
    } else if (model.keypadPreview) {
        source_ = PopoverSquareRules::mirrorKeyRect(key, model.keypadPreview->width());
        if (source_) image_ = model.keypadPreview;
    }
    // The feed's slot stands in while tiles are published at all, whatever they hold for this key.
    const bool useFeed = style_ == PopoverTileStyle::detail && feed_ && model.detailTiles;
    PopoverTileSlot* slot = useFeed ? &feed_->slot(key) : nullptr;
    if (!slot) feedImage_.reset();
    else if (!feedImage_ || &feedImage_->slot() != slot) feedImage_ = std::make_unique<PopoverFeedImage>(*slot, [this] { update(); });

    enabled_ = PopoverSquareRules::pressEnabled(model, content, key);
    press_->apply(
        enabled_,
        [begin = actions.beginKeyPress, key] { return begin && begin(key); },
        [end = actions.endKeyPress, key] {
            if (end) end(key);
        },
        [cancel = actions.cancelKeyPress, key] {
            if (cancel) cancel(key);
        });

    const auto [width, height] = PopoverSquareRules::size(model, key);
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
    const QString label = QString::fromStdString(PopoverSquareRules::accessibilityLabel(model, content, key, now));
    setAccessibleName(label);
    press_->setAccessibleName(label);
    const QString tip = style_ == PopoverTileStyle::mirror
                            ? Qt::convertFromPlainText(QString::fromStdString(
                                  PopoverKeyLabel::make(content, model.hasEmptyKeyAction).accessibilityText()))
                            : QString();
    setToolTip(tip);
    press_->setToolTip(tip);
    update();
}

void PopoverSquare::fillContextMenu(QMenu& menu) const { PopoverSquareMenu::fill(menu, content_, actions_, review_); }

void PopoverSquare::accessibilityPress() {
    if (enabled_ && tap_) tap_();
}

void PopoverSquare::resizeEvent(QResizeEvent* event) {
    press_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void PopoverSquare::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    fillContextMenu(menu);
    if (!menu.isEmpty()) menu.exec(event->globalPos());
    event->accept();
}

PadImageRef PopoverSquare::shownImage() const { return feedImage_ ? feedImage_->image() : image_; }

void PopoverSquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    p.setClipPath(unevenRoundedRect(
        box, {corners_.topLeft, corners_.topRight, corners_.bottomRight, corners_.bottomLeft}, CornerStyle::continuous));
    p.fillRect(box, style_ == PopoverTileStyle::detail ? QColor(12, 10, 9) : QColor(Qt::black));
    const PadImageRef shown = shownImage();
    if (!shown) return;
    const QImage pixels = padImageView(*shown);
    if (source_ && !feedImage_) {
        p.drawImage(box, pixels, QRectF(double(source_->x), double(source_->y), double(source_->width), double(source_->height)));
    } else {
        p.drawImage(box, pixels);
    }
}

}  // namespace vazadar
