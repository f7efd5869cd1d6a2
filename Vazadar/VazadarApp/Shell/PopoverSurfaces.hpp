#pragma once
// The bookkeeping the tray popover and the keypad overlay share: they are never visible
// together, and the controller hears once when the first of them appears and once when the
// last goes away. Main thread only.
#include <functional>

namespace vazadar {

class PopoverSurfaces {
public:
    // `setPopoverVisible` gets true when the first surface shows and false when the last hides.
    explicit PopoverSurfaces(std::function<void(bool)> setPopoverVisible)
        : setPopoverVisible_(std::move(setPopoverVisible)) {}

    void popoverShown() {
        popoverVisible_ = true;
        begin();
    }
    void popoverClosed() {
        popoverVisible_ = false;
        if (!overlayVisible_) end();
    }
    void overlayShown() {
        overlayVisible_ = true;
        begin();
    }
    void overlayClosed() {
        overlayVisible_ = false;
        if (!popoverVisible_) end();
    }

    bool popoverVisible() const { return popoverVisible_; }
    bool overlayVisible() const { return overlayVisible_; }
    bool previewActive() const { return previewActive_; }

private:
    void begin() {
        if (previewActive_) return;
        previewActive_ = true;
        setPopoverVisible_(true);
    }
    void end() {
        if (!previewActive_) return;
        previewActive_ = false;
        setPopoverVisible_(false);
    }

    std::function<void(bool)> setPopoverVisible_;
    bool popoverVisible_ = false;
    bool overlayVisible_ = false;
    bool previewActive_ = false;
};

}  // namespace vazadar
