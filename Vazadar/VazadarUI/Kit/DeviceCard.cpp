#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/DeviceCard.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/StatusChip.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

DeviceCard::DeviceCard(const QString& title, std::optional<QString> chip, QColor chipDot, QWidget* content,
                       QWidget* parent)
    : QWidget(parent), title_(new KitText(title, {17, QFont::DemiBold}, [](const Theme& t) { return t.text; }, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    if (chip) {
        chip_ = new StatusChip(*chip, chipDot, this);
        header->addWidget(chip_, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);
    if (content) column->addWidget(content);
    column->addStretch(1);
}

void DeviceCard::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), 14);
    KitShape::paint(painter, shape, theme.cardFill(), theme.hair);
}

}  // namespace vazadar
