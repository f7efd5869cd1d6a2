#include "Vazadar/VazadarUI/Shell/StatusItemController.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"
#include "Vazadar/VazadarUI/Popover/PagerBar.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverRootView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverView.hpp"
#include "Vazadar/VazadarUI/Shell/KeypadOverlayPanel.hpp"
#include "Vazadar/VazadarUI/Shell/PopoverWindow.hpp"
#include "Vazadar/VazadarUI/Tray/MenuGlyph.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarPlatform/X11/X11PointerPresses.hpp"

namespace vazadar {

namespace {

MenuGlyph::Mode glyphMode(TrayIconState::Mode mode) {
    switch (mode) {
    case TrayIconState::Mode::normal: return MenuGlyph::Mode::normal;
    case TrayIconState::Mode::waiting: return MenuGlyph::Mode::waiting;
    case TrayIconState::Mode::released: return MenuGlyph::Mode::released;
    case TrayIconState::Mode::waitingReleased: return MenuGlyph::Mode::waitingReleased;
    }
    return MenuGlyph::Mode::released;
}

// The glyph with the waiting count drawn over its lower right corner.
QIcon trayIcon(const TrayIconState& state) {
    const auto palette = QApplication::palette();
    if (state.title.empty()) return MenuGlyph::icon(glyphMode(state.mode), palette, MenuGlyph::defaultAccent());
    QIcon icon;
    for (int scale : {1, 2}) {
        QImage image = MenuGlyph::image(glyphMode(state.mode), MenuGlyph::baseColor(palette), MenuGlyph::defaultAccent(), scale);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPixelSize(9 * scale);
        font.setBold(true);
        painter.setFont(font);
        const QString text = QString::fromStdString(state.title);
        QRect badge = painter.fontMetrics().boundingRect(text).adjusted(-2 * scale, 0, 2 * scale, 0);
        badge.moveBottomRight(QPoint(image.width() - 1, image.height() - 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(MenuGlyph::defaultAccent());
        painter.drawRoundedRect(badge, 3 * scale, 3 * scale);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Closes the overlay on a press in any of our other windows; the press still reaches them.
class OutsideClickFilter final : public QObject {
public:
    OutsideClickFilter(QWidget* panel, std::function<void()> close) : panel_(panel), close_(std::move(close)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && panel_->isVisible()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != panel_) close_();
        }
        return false;
    }

private:
    QWidget* panel_;
    std::function<void()> close_;
};

}  // namespace

StatusItemController::StatusItemController(std::shared_ptr<AppController> controller,
                                           std::unique_ptr<TrayBackend> tray, AppFonts* fonts)
    : controller_(std::move(controller)),
      tray_(std::move(tray)),
      fonts_(fonts),
      orbStills_(std::make_shared<CachedOrbStills>()),
      surfaces_([this](bool visible) { setPopoverVisible(visible); }) {
    tray_->setOnActivated([this] { togglePopover(); });
    controller_->setOnAttentionChange([weak = std::weak_ptr<bool>(alive_), this] {
        if (weak.lock()) refresh();
    });
    changeObserver_ = controller_->addChangeObserver([weak = std::weak_ptr<bool>(alive_), this] {
        if (weak.lock()) refresh();
    });
    refresh();
    if (tray_->available()) tray_->show();
    else AppLog::info("tray: no system tray on this desktop; running without an icon");
}

StatusItemController::~StatusItemController() {
    *alive_ = false;
    stopWatchingClicks();
    controller_->removeChangeObserver(changeObserver_);
    controller_->setOnAttentionChange(nullptr);
    if (outsideClicks_) qApp->removeEventFilter(outsideClicks_.get());
}

void StatusItemController::refresh() {
    const auto& store = *controller_->prefs().defaults;
    const auto state = TrayIconState::make(controller_->takeover(), static_cast<int64_t>(controller_->waitingIDs().size()),
                                           store.boolean(AppPrefs::menuBarWaitingDotKey).value_or(true),
                                           store.boolean(AppPrefs::menuBarWaitingCountKey).value_or(false));
    // Seam: the dot takes the lead session's palette colour once the palette specs are published.
    if (!drawn_ || state.mode != lastState_.mode || state.title != lastState_.title) {
        tray_->setIcon(trayIcon(state));
        ++iconDraws_;
        drawn_ = true;
    }
    tray_->setToolTip(QString::fromStdString(state.label));
    lastState_ = state;
}

bool StatusItemController::popoverVisible() const { return popover_ && popover_->isVisible(); }
bool StatusItemController::overlayVisible() const { return overlay_ && overlay_->isVisible(); }

QRect StatusItemController::anchor() const { return tray_->available() ? tray_->geometry() : QRect(); }

void StatusItemController::togglePopover() {
    if (popoverVisible()) closePopover();
    else showPopover();
}

void StatusItemController::showPopover() {
    closeKeypadOverlay();
    if (controller_) controller_->recordUIEvent(UICounter::popover);
    if (!popover_) {
        popover_ = std::make_unique<PopoverWindow>();
        if (fonts_) AppFonts::install(popover_.get(), fonts_);
        popover_->setOnClosed([weak = std::weak_ptr<bool>(alive_), this] {
            if (weak.lock()) popoverClosed();
        });
        PopoverShellHooks hooks = hooks_;
        hooks.closePopover = [weak = std::weak_ptr<bool>(alive_), this] {
            if (!weak.lock()) return;
            closePopover();
            closeKeypadOverlay();
        };
        root_ = new PopoverRootView(controller_, std::move(hooks), fonts_);
        popover_->setContent(root_);
    }
    if (popover_->isVisible()) {
        popover_->activateWindow();
        return;
    }
    root_->reloadMetrics();
    popover_->setClosesOnClickElsewhere(controller_->prefs().hideOnClickElsewhere());
    surfaces_.popoverShown();
    root_->rebuild();
    popover_->showUnder(anchor());
    // Escape and paging keys reach the grid before the popup's own handling.
    root_->view()->grid()->monitor(popover_.get());
}

void StatusItemController::closePopover() {
    if (popoverVisible()) popover_->hide();
}

void StatusItemController::popoverClosed() {
    if (!surfaces_.popoverVisible()) return;
    if (root_) {
        // The pager hears that its panel closed: no status segment stays highlighted.
        root_->view()->grid()->pagerBar()->panelClosed();
        root_->view()->grid()->monitor(nullptr);
    }
    // A key held in the popover ends with it.
    if (controller_->keyInput().popoverKey()) controller_->keyInput().reset();
    if (hooks_.dismissWhatsNew) hooks_.dismissWhatsNew();
    surfaces_.popoverClosed();
}

void StatusItemController::toggleKeypadOverlay() {
    if (popoverVisible() || overlayVisible()) {
        closePopover();
        closeKeypadOverlay();
        return;
    }
    if (!overlay_) {
        overlay_ = std::make_unique<KeypadOverlayPanel>();
        outsideClicks_ = std::make_unique<OutsideClickFilter>(overlay_.get(), [weak = std::weak_ptr<bool>(alive_), this] {
            if (weak.lock()) closeKeypadOverlay();
        });
        qApp->installEventFilter(outsideClicks_.get());
    }
    overlay_->position(anchor());
    surfaces_.overlayShown();
    overlay_->present();
    watchClicksElsewhere();
}

void StatusItemController::watchClicksElsewhere() {
    if (pointer_ || QGuiApplication::platformName() != "xcb") return;
    auto connected = X11PointerPresses::connect();
    if (!connected) {
        if (!pointerUnavailableLogged_)
            AppLog::info("overlay: clicks in other applications cannot be seen (status " +
                         std::to_string(connected.error()) + ")");
        pointerUnavailableLogged_ = true;
        return;
    }
    pointer_ = std::move(*connected);
    auto notifier = std::make_unique<QSocketNotifier>(pointer_->fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [weak = std::weak_ptr<bool>(alive_), this] {
        if (weak.lock()) clicksElsewhere();
    });
    pointerNotifier_ = std::move(notifier);
    clicksElsewhere();  // events that arrived before the notifier
}

void StatusItemController::clicksElsewhere() {
    if (!pointer_ || !overlay_) return;
    const double scale = overlay_->devicePixelRatioF();
    bool outside = false;
    for (const auto& press : pointer_->readPresses()) {
        const QPoint point(static_cast<int>(press.x / scale), static_cast<int>(press.y / scale));
        if (!overlay_->frameGeometry().contains(point)) outside = true;
    }
    // Not inside the notifier's own signal: closing removes the notifier.
    if (outside)
        QTimer::singleShot(0, [weak = std::weak_ptr<bool>(alive_), this] {
            if (weak.lock()) closeKeypadOverlay();
        });
}

void StatusItemController::stopWatchingClicks() {
    pointerNotifier_.reset();
    pointer_.reset();
}

void StatusItemController::closeKeypadOverlay() {
    if (!overlay_ || !overlay_->isVisible()) {
        if (surfaces_.overlayVisible()) surfaces_.overlayClosed();
        return;
    }
    overlay_->hide();
    stopWatchingClicks();
    surfaces_.overlayClosed();
}

void StatusItemController::setPopoverVisible(bool visible) { controller_->setPopoverVisible(visible); }

}  // namespace vazadar
