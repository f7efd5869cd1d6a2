#include "Vazadar/VazadarUI/Kit/SectionHeading.hpp"

#include <QAccessible>
#include <QHBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitText.hpp"

namespace vazadar {

SectionHeading::SectionHeading(const QString& title, std::optional<QString> trailing, QWidget* parent)
    : QWidget(parent),
      title_(new KitText(title, {13, QFont::DemiBold}, [](const Theme& t) { return t.secondaryText(); }, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (trailing) {
        trailing_ = new KitText(*trailing, {12, QFont::Normal, true}, [](const Theme& t) { return t.secondaryText(); }, this);
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
}

}  // namespace vazadar
