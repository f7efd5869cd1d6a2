#include "Vazadar/VazadarUI/Popover/WhatsNewBanner.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Popover/WhatsNewMessage.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSymbolButton.hpp"
#include "Vazadar/VazadarUI/Popover/WhatsNewMessageText.hpp"

namespace vazadar {

WhatsNewBanner::WhatsNewBanner(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      close_(new PopoverSymbolButton("Close What's new", 16, 11.5, 1.3, this)),
      message_(new WhatsNewMessageText(this)),
      more_(new QPushButton(QString::fromUtf8("More…"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(AppFonts::fontFor(title_, 13, QFont::DemiBold));
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(close_);
    column->addLayout(row);
    column->addWidget(message_);
    more_->setFlat(true);
    more_->setCursor(Qt::PointingHandCursor);
    more_->setFont(AppFonts::fontFor(more_, 11.5, QFont::Normal));
    column->addWidget(more_, 0, Qt::AlignLeft);
    more_->hide();
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    connect(more_, &QPushButton::clicked, this, [this] {
        if (onMore_) onMore_();
    });
    applyTheme();
}

void WhatsNewBanner::apply(const WhatsNewOffer& offer, std::function<void()> close, std::function<void()> more) {
    onClose_ = std::move(close);
    onMore_ = std::move(more);
    title_->setText(QString::fromStdString("What's new in " + offer.version));
    message_->setMessage(QString::fromStdString(offer.message));
    more_->setVisible(whatsNewMessageIsLong(offer.message));
    applyTheme();
}

void WhatsNewBanner::applyTheme() {
    const Theme theme = Theme::of(this);
    title_->setStyleSheet(QString("color: %1;").arg(theme.text.name(QColor::HexArgb)));
    close_->setColor(theme.dim);
    more_->setStyleSheet(
        QString("QPushButton { color: %1; border: none; padding: 0; text-align: left; background: transparent; }")
            .arg(theme.goldText.name(QColor::HexArgb)));
    update();
}

void WhatsNewBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::DynamicPropertyChange) applyTheme();
}

void WhatsNewBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).window);
}

}  // namespace vazadar
