#include "Vazadar/VazadarUI/Kit/SettingsHintRow.hpp"

#include <QHBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SymbolView.hpp"

namespace vazadar {

SettingsHintRow::SettingsHintRow(std::string symbol, const QString& text, QWidget* parent)
    : QWidget(parent),
      text_(new KitText(text, {13}, [](const Theme& t) { return t.secondaryText(); }, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(12);
    auto* icon = new SymbolView(std::move(symbol), 13, [](const Theme& t) { return t.secondaryText(); }, this);
    icon->setFixedWidth(14);
    row->addWidget(icon, 0, Qt::AlignTop);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
}

}  // namespace vazadar
