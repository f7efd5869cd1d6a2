#pragma once
// The tray icon and the two popover surfaces under it: the popover and the keypad overlay.
// The icon tells whether Vazadar holds the keypad and whether a session waits, and can show
// the number of waiting sessions. Main thread only.
#include <QObject>

#include <memory>
#include <optional>

#include "Vazadar/VazadarApp/Popover/PopoverShellHooks.hpp"
#include "Vazadar/VazadarApp/Shell/PopoverSurfaces.hpp"
#include "Vazadar/VazadarApp/Shell/TrayIconState.hpp"
#include "Vazadar/VazadarUI/Shell/TrayBackend.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class AppController;
class AppFonts;
class CachedOrbStills;
class KeypadOverlayPanel;
class X11PointerPresses;
class PopoverRootView;
class PopoverWindow;

class StatusItemController {
public:
    // `fonts` (none: the widgets' own) outlives the controller.
    StatusItemController(std::shared_ptr<AppController> controller, std::unique_ptr<TrayBackend> tray,
                         AppFonts* fonts = nullptr);
    ~StatusItemController();
    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;

    // The icon's click: shows the popover, or closes it when shown.
    void togglePopover();
    void showPopover();
    void closePopover();
    // Shows the overlay, or closes both surfaces when either is visible.
    void toggleKeypadOverlay();
    void closeKeypadOverlay();
    // What the popover's actions need of the shell (windows, quit); closing is the controller's own.
    void setPopoverHooks(PopoverShellHooks hooks) { hooks_ = std::move(hooks); }
    // Redraws the icon when its mode or count changed; sets the label every time.
    void refresh();

    const TrayIconState& iconState() const { return lastState_; }
    // Times the icon image was drawn.
    uint64_t iconDraws() const { return iconDraws_; }
    bool popoverVisible() const;
    bool overlayVisible() const;
    const PopoverSurfaces& surfaces() const { return surfaces_; }
    PopoverWindow* popover() const { return popover_.get(); }
    // The popover's content, made when the popover first shows.
    PopoverRootView* popoverRoot() const { return root_; }
    KeypadOverlayPanel* overlay() const { return overlay_.get(); }
    // The still orbs the shell's windows draw with.
    const std::shared_ptr<CachedOrbStills>& orbStills() const { return orbStills_; }

private:
    // Tells the controller a popover surface shows (once per appearance and disappearance).
    void setPopoverVisible(bool visible);
    void popoverClosed();
    QRect anchor() const;
    // Clicks in other applications close the overlay (X11: raw pointer presses on the root).
    void watchClicksElsewhere();
    void stopWatchingClicks();
    void clicksElsewhere();

    std::shared_ptr<AppController> controller_;
    std::unique_ptr<TrayBackend> tray_;
    AppFonts* fonts_;
    std::shared_ptr<CachedOrbStills> orbStills_;
    std::unique_ptr<PopoverWindow> popover_;
    PopoverRootView* root_ = nullptr;
    PopoverShellHooks hooks_;
    std::unique_ptr<KeypadOverlayPanel> overlay_;
    std::unique_ptr<QObject> outsideClicks_;
    std::unique_ptr<X11PointerPresses> pointer_;
    std::unique_ptr<QObject> pointerNotifier_;
    bool pointerUnavailableLogged_ = false;
    PopoverSurfaces surfaces_;
    TrayIconState lastState_;
    bool drawn_ = false;
    uint64_t iconDraws_ = 0;
    ObserverID changeObserver_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar
