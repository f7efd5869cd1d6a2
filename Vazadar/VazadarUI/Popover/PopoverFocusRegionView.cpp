#include "Vazadar/VazadarUI/Popover/PopoverFocusRegionView.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <cmath>

#include "Vazadar/VazadarApp/Popover/PopoverTileSlot.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverImage.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"
#include "Vazadar/VazadarUI/Popover/SplitRequestCardView.hpp"

namespace vazadar {

namespace {

constexpr double cornerRadius = 13;
const QColor background(12, 10, 9);

}  // namespace

PopoverFocusRegionView::PopoverFocusRegionView(PopoverPressRegistry& presses, QWidget* parent)
    : QWidget(parent), press_(new PopoverPressView(presses, this)) {}

PopoverFocusRegionView::~PopoverFocusRegionView() {
    watch(nullptr);
    // Leaving the screen ends any press of this key.
    press_->cancelPress();
}

void PopoverFocusRegionView::watch(PopoverTileSlot* slot) {
    if (slot == watched_) return;
    if (watched_) watched_->stopObserving(watchID_);
    watched_ = slot;
    watchID_ = 0;
    if (watched_) watchID_ = watched_->observe([this] { update(); });
}

void PopoverFocusRegionView::apply(const Content& content, const PopoverActions& actions) {
    content_ = content;
    actions_ = actions;
    const auto& region = content.region;
    const double s = content.scale > 0 && std::isfinite(content.scale) ? content.scale : 1;
    setFixedSize(static_cast<int>(std::lround(region.width / s)), static_cast<int>(std::lround(region.height / s)));
    watch(content.split || content.question ? nullptr : content.feed);

    if (content.question) {
        if (!questionScroll_) {
            questionScroll_ = new QScrollArea(this);
            questionScroll_->setFrameShape(QFrame::NoFrame);
            questionScroll_->setWidgetResizable(true);
            questionScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            questionScroll_->setStyleSheet("background: transparent;");
            questionLabel_ = new QLabel;
            questionLabel_->setTextFormat(Qt::PlainText);
            questionLabel_->setWordWrap(true);
            questionLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            questionLabel_->setContentsMargins(12, 12, 12, 12);
            questionLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
            QFont font = questionLabel_->font();
            font.setPixelSize(12);
            questionLabel_->setFont(font);
            questionLabel_->setStyleSheet("color: rgba(255, 255, 255, 224); background: transparent;");
            questionScroll_->setWidget(questionLabel_);
        }
        questionLabel_->setText(QString::fromStdString(*content.question));
        questionScroll_->show();
    } else if (questionScroll_) {
        questionScroll_->hide();
    }

    if (content.split) {
        if (!card_) card_ = new SplitRequestCardView(this);
        card_->apply(*content.split, region.width, region.height, s, content.tile, content.identity);
        card_->show();
    } else if (card_) {
        delete card_;
        card_ = nullptr;
    }

    const int64_t key = region.key;
    const bool pressable = region.touch != PadFocus::Touch::none && !content.tile.isNull();
    press_->apply(
        pressable, [actions = actions_, key] { return actions.beginKeyPress && actions.beginKeyPress(key); },
        [actions = actions_, key] {
            if (actions.endKeyPress) actions.endKeyPress(key);
        },
        [actions = actions_, key] {
            if (actions.cancelKeyPress) actions.cancelKeyPress(key);
        });
    const QString spoken = QString::fromStdString(content.spokenLabel);
    setAccessibleName(spoken);
    press_->setAccessibleName(spoken);
    // A disabled surface over text or the card would swallow their wheel events.
    press_->setVisible(pressable || !(content.question || content.split));
    press_->raise();
    resizeEvent(nullptr);
    update();
}

void PopoverFocusRegionView::accessibilityPress() {
    if (content_.region.touch == PadFocus::Touch::none || !actions_.tapKey) return;
    actions_.tapKey(content_.region.key);
}

QImage PopoverFocusRegionView::picture() const {
    if (watched_ && watched_->image()) return PopoverImage::wrap(watched_->image());
    return content_.tile;
}

void PopoverFocusRegionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), cornerRadius);
    painter.fillPath(shape, background);
    if (content_.question || content_.split) return;
    const QImage image = picture();
    if (image.isNull()) return;
    painter.setClipPath(shape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), image);
}

void PopoverFocusRegionView::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    const QRect all = rect();
    if (questionScroll_) questionScroll_->setGeometry(all);
    if (card_) card_->setGeometry(all);
    press_->setGeometry(all);
    // Children are clipped to the rounded card too.
    setMask(QRegion(continuousRoundedRect(QRectF(all), cornerRadius).toFillPolygon().toPolygon()));
}

}  // namespace vazadar
