#include "Vazadar/VazadarUI/Popover/PopoverRootView.hpp"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverRoot.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverRebuildCoalescer.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverView.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

namespace {

bool darkAppearance() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

PopoverRootView::PopoverRootView(std::shared_ptr<AppController> controller, PopoverShellHooks hooks, AppFonts* fonts,
                                 QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      hooks_(std::move(hooks)),
      coalescer_(new PopoverRebuildCoalescer([this] { rebuild(); }, this)) {
    // Before the views: they pick their fonts as they are built.
    if (fonts) AppFonts::install(this, fonts);
    view_ = new PopoverView(&controller_->popoverTileFeed(), presses_, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(view_, 0, Qt::AlignHCenter);
    if (!hooks_.rebuild) hooks_.rebuild = [this] { scheduleRebuild(); };
    changeObserver_ = controller_->addChangeObserver([weak = std::weak_ptr<bool>(alive_), this] {
        if (weak.lock()) scheduleRebuild();
    });
    reloadMetrics();
    rebuild();
}

PopoverRootView::~PopoverRootView() {
    *alive_ = false;
    controller_->removeChangeObserver(changeObserver_);
    // The views watch the feed and join the registry: they go before those members do.
    delete view_;
}

void PopoverRootView::reloadMetrics() {
    metrics_ = PagerBarMetrics::load(*controller_->prefs().defaults, false);
}

void PopoverRootView::scheduleRebuild() {
    // A hidden popover rebuilds when it shows.
    if (window()->isVisible()) coalescer_->changed();
}

PopoverNeighbours PopoverRootView::neighbours() const {
    PopoverNeighbours n;
    n.layout = controller_->popoverLayout();
    n.detailTiles = controller_->popoverDetailTiles();
    n.popoverLayoutPreview = controller_->keypadLayoutPreview();
    return n;
}

const PopoverLayoutDescriptor& PopoverRootView::layoutDescriptor() const { return controller_->popoverLayout(); }

void PopoverRootView::rebuild() {
    ++rebuilds_;
    const auto n = neighbours();
    PopoverView::Inputs inputs;
    inputs.model = PopoverRoot::model(*controller_, n);
    inputs.actions = PopoverRoot::actions(controller_, hooks_);
    inputs.update = PopoverRoot::update(n, hooks_);
    inputs.darkAppearance = darkAppearance();
    inputs.typeface = controller_->prefs().defaults->string(AppPrefs::desktopMobileTypefaceKey);
    inputs.metrics = metrics_;
    inputs.closePopover = hooks_.closePopover;
    view_->apply(std::move(inputs));
    adjustSize();
}

}  // namespace vazadar
