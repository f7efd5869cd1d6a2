#include "Vazadar/VazadarUI/Settings/SettingsSidebarView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsAppMark.hpp"
#include "Vazadar/VazadarUI/Settings/SidebarItem.hpp"

namespace vazadar {

SettingsSidebarView::SettingsSidebarView(const QString& version, std::function<void(SettingsTab)> onSelect,
                                         QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)), rows_(new QVBoxLayout) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 18, 14, 24);
    column->setSpacing(4);
    column->addSpacing(34);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 18);
    header->setSpacing(12);
    header->addWidget(new SettingsAppMark(36, this), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new KitText(QStringLiteral("Vazadar"), {15, QFont::DemiBold}, [](const Theme& t) { return t.text; }, this));
    version_ = new KitText(version, {12, QFont::Normal, true}, [](const Theme& t) { return t.secondaryText(); }, this);
    names->addWidget(version_);
    header->addLayout(names);
    header->addStretch(1);
    column->addLayout(header);

    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    column->addLayout(rows_);
    column->addStretch(1);
}

void SettingsSidebarView::setTabs(const std::vector<SettingsTab>& tabs, SettingsTab selected) {
    if (tabs != tabs_) {
        for (auto* item : items_) {
            rows_->removeWidget(item);
            item->hide();
            item->deleteLater();
        }
        items_.clear();
        for (auto tab : tabs) {
            auto* item = new SidebarItem(tab, tab == selected, this);
            connect(item, &QAbstractButton::clicked, this, [this, tab] {
                if (onSelect_) onSelect_(tab);
            });
            rows_->addWidget(item);
            items_.push_back(item);
        }
        tabs_ = tabs;
    }
    for (auto* item : items_) item->setSelected(item->tab() == selected);
}

}  // namespace vazadar
