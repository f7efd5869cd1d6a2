#include "Vazadar/VazadarUI/Popover/PopoverRootView.hpp"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverRoot.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverRebuildCoalescer.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverView.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

namespace {

bool darkAppearance() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

PopoverRootView::PopoverRootView(std::shared_ptr<AppController> controller, PopoverShellHooks hooks, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      hooks_(std::move(hooks)),
      view_(new PopoverView(&feed_, presses_, this)),
      coalescer_(new PopoverRebuildCoalescer([this] { rebuild(); }, this)) {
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

PopoverFormFactor PopoverRootView::formFactor(PopoverLayoutPreference preference) {
    switch (preference) {
        case PopoverLayoutPreference::portrait: return PopoverFormFactor::portrait;
        case PopoverLayoutPreference::landscape: return PopoverFormFactor::landscape;
        case PopoverLayoutPreference::list: return PopoverFormFactor::list;
        case PopoverLayoutPreference::automatic:
        case PopoverLayoutPreference::keypad: break;
    }
    return PopoverFormFactor::keypad;
}

void PopoverRootView::reloadMetrics() {
    metrics_ = PagerBarMetrics::load(*controller_->prefs().defaults, false);
}

void PopoverRootView::scheduleRebuild() {
    // A hidden popover rebuilds when it shows.
    if (window()->isVisible()) coalescer_->changed();
}

PopoverNeighbours PopoverRootView::neighbours() {
    const auto shape = formFactor(controller_->prefs().popoverLayout());
    if (shape != layout_.formFactor) {
        layout_.formFactor = shape;
        ++layout_.generation;
    }
    // Tiles are drawn for at least a 2× screen.
    layout_.backingScale = std::max(2.0, devicePixelRatioF());
    PopoverNeighbours n;
    n.layout = layout_;
    return n;
}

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
    // Stand-in for the controller's tile delivery: the feed carries the model's tiles, so squares
    // that read the feed show them.
    if (inputs.model.detailTiles) feed_.update(*inputs.model.detailTiles, Date::now().secondsSinceReferenceDate);
    else feed_.update({}, 0);
    view_->apply(std::move(inputs));
    adjustSize();
}

}  // namespace vazadar
