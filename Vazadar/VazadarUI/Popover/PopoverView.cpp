#include "Vazadar/VazadarUI/Popover/PopoverView.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "Vazadar/VazadarUI/Popover/PopoverBackdrop.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"
#include "Vazadar/VazadarUI/Popover/WhatsNewBanner.hpp"
#include "VazadarContracts/Pad/PopoverFormFactor.hpp"

namespace vazadar {

namespace {

// The theme's surface colour at the top fading to its window colour, at 0.3 opacity.
class SurfaceGradient : public QWidget {
public:
    explicit SurfaceGradient(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme theme = Theme::of(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, theme.surface);
        gradient.setColorAt(1, theme.window);
        QPainter painter(this);
        painter.setOpacity(0.3);
        painter.fillRect(rect(), gradient);
    }
};

}  // namespace

PopoverView::PopoverView(PopoverTileFeed* feed, PopoverPressRegistry& presses, QWidget* parent)
    : QWidget(parent), banner_(new WhatsNewBanner(this)), grid_(new PopoverGrid(feed, presses, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(banner_);
    column->addWidget(grid_, 0, Qt::AlignHCenter);
    banner_->hide();
}

Theme PopoverView::theme(const PopoverModel& model, bool darkAppearance, const std::optional<std::string>& typeface) {
    return Theme::system(darkAppearance || model.tileStyle == PopoverTileStyle::detail, typeface);
}

double PopoverView::contentWidth(const PopoverModel& model) {
    if (model.tileStyle == PopoverTileStyle::mirror) return 344.6;
    return panelWidth(model.layout.formFactor);
}

void PopoverView::apply(Inputs inputs) {
    const auto& model = inputs.model;
    Theme::set(this, theme(model, inputs.darkAppearance, inputs.typeface));
    const bool dark = model.tileStyle == PopoverTileStyle::detail;
    // The backdrop's darkness is fixed when it is made: a change of style makes a new one.
    if (!backdrop_ || backdrop_->dark() != dark) {
        delete backdrop_;
        backdrop_ = new PopoverBackdrop(dark, this);
        backdrop_->show();
    }
    if (!dark && !gradient_) gradient_ = new SurfaceGradient(this);
    if (gradient_) gradient_->setVisible(!dark);

    const int fixedWidth = static_cast<int>(std::lround(contentWidth(model)));
    banner_->setFixedWidth(fixedWidth);
    if (model.whatsNew) {
        banner_->apply(*model.whatsNew, inputs.actions.dismissWhatsNew, inputs.actions.showWhatsNew);
        banner_->show();
    } else {
        banner_->hide();
    }
    PopoverGrid::Inputs gridInputs;
    gridInputs.model = inputs.model;
    gridInputs.actions = inputs.actions;
    gridInputs.still = inputs.still;
    gridInputs.update = inputs.update;
    gridInputs.metrics = inputs.metrics;
    gridInputs.closePopover = inputs.closePopover;
    grid_->apply(std::move(gridInputs));
    layout()->activate();
    setFixedWidth(fixedWidth);
    adjustSize();
    placeBackdrop();
}

void PopoverView::placeBackdrop() {
    if (backdrop_) {
        backdrop_->setGeometry(rect());
        backdrop_->lower();
    }
    if (gradient_) {
        gradient_->setGeometry(rect());
        gradient_->stackUnder(banner_);
        if (backdrop_) backdrop_->lower();
    }
}

void PopoverView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBackdrop();
}

}  // namespace vazadar
