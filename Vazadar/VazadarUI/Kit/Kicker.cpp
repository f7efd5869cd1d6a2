#include "Vazadar/VazadarUI/Kit/Kicker.hpp"

#include <QHBoxLayout>
#include <QLocale>

#include "Vazadar/VazadarUI/Kit/KitText.hpp"

namespace vazadar {

Kicker::Kicker(const QString& text, std::optional<QString> trailing, QWidget* parent)
    : QWidget(parent),
      // Full Unicode upper-casing, independent of the process locale.
      text_(new KitText(QLocale::c().toUpper(text), {10, QFont::DemiBold, true, 1.2},
                        [](const Theme& t) { return t.faint; }, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    if (trailing) {
        trailing_ = new KitText(*trailing, {10, QFont::DemiBold, true}, [](const Theme& t) { return t.dim; }, this);
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
}

}  // namespace vazadar
