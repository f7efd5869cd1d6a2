#include "Vazadar/VazadarUI/Onboarding/OnboardingWindow.hpp"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingStepView.hpp"

namespace vazadar {

OnboardingWindow::OnboardingWindow(std::shared_ptr<AppController> controller, Openers openers,
                                   std::shared_ptr<OrbStillSource> orbs, std::optional<double> maxHeight, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), orbs_(std::move(orbs)), maxHeight_(maxHeight) {
    setWindowTitle(QStringLiteral("Welcome to Vazadar"));
    Theme::set(this, Theme::dark());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<OnboardingWindow> self(this);
    OnboardingFlow::Window window;
    window.close = [self, closed = openers.closed] {
        if (self) self->close();
        if (closed) closed();
    };
    window.openKeypadSettings = openers.openKeypadSettings;
    window.showPopover = openers.showPopover;
    flow_ = OnboardingFlow::create(controller_, std::move(window));
    // Changes arrive in bursts; one redraw per turn of the loop.
    // A hidden window is drawn again when it is shown.
    observer_ = controller_->addChangeObserver([self] {
        if (!self || self->refreshQueued_) return;
        if (!self->isVisible()) {
            self->stale_ = true;
            return;
        }
        self->refreshQueued_ = true;
        QTimer::singleShot(0, self, [self] {
            if (!self) return;
            self->refreshQueued_ = false;
            self->refresh(false);
        });
    });
    refresh();
}

OnboardingWindow::~OnboardingWindow() {
    controller_->removeChangeObserver(observer_);
    flow_->disappear();
}

bool OnboardingWindow::showing(int step, const OnboardingModel& model) const {
    if (!shown_ || shownStep_ != step) return false;
    const OnboardingModel& page = *shown_;
    // Only the last page with a keypad draws the preview.
    const bool picture = OnboardingStepView::page(step) == OnboardingFlow::lastStep && model.device;
    return page.device == model.device && page.link == model.link && page.agents == model.agents &&
           page.endpointLine == model.endpointLine && (!picture || page.preview == model.preview);
}

void OnboardingWindow::refresh(bool force) {
    const int step = flow_->step();
    auto model = flow_->model();
    if (!force && showing(step, model)) return;
    shownStep_ = step;
    shown_ = model;
    auto actions = flow_->actions();
    // A page action may change the step; the page is drawn again after it.
    QPointer<OnboardingWindow> self(this);
    auto redraw = [self](std::function<void()> action) {
        return [self, action] {
            if (action) action();
            if (self) QTimer::singleShot(0, self, [self] {
                if (self) self->refresh();
            });
        };
    };
    actions.next = redraw(actions.next);
    auto* page = new OnboardingStepView(step, model, std::move(actions), orbs_, maxHeight_);
    if (page_) {
        layout()->replaceWidget(page_, page);
        page_->deleteLater();
    } else {
        layout()->addWidget(page);
    }
    page_ = page;
    setFixedSize(page_->size());
    page_->setFocus();
}

void OnboardingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(stale_, false)) refresh(false);
    flow_->appear();
}

void OnboardingWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    flow_->disappear();
}

}  // namespace vazadar
