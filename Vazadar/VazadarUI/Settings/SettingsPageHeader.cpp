#include "Vazadar/VazadarUI/Settings/SettingsPageHeader.hpp"

#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitText.hpp"

namespace vazadar {

SettingsPageHeader::SettingsPageHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      title_(new KitText(title, {28, QFont::DemiBold, false, -0.28}, [](const Theme& t) { return t.text; }, this)),
      subtitle_(new KitText(subtitle, {15}, [](const Theme& t) { return t.secondaryText(); }, this)) {
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("heading"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    subtitle_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(subtitle_);
}

}  // namespace vazadar
