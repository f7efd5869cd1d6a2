#include "Vazadar/VazadarUI/Services/Features/FeaturesTab.hpp"

#include <QVBoxLayout>

namespace vazadar {

FeaturesTab::FeaturesTab(FeaturesPane::Context context, QWidget* parent) : QWidget(parent), client_(context.client) {
    setObjectName("FeaturesTab");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pane_ = new FeaturesPane(std::move(context), this);
    layout->addWidget(pane_);
}

}  // namespace vazadar
