#pragma once
// The keypad overlay: the popover's content in a floating tool window under the tray icon
// that never takes the keyboard focus, so the application the user works in keeps it.
#include <QWidget>

#include <functional>

namespace vazadar {

class KeypadOverlayPanel final : public QWidget {
public:
    static constexpr int minimumWidth = 340;

    KeypadOverlayPanel();
    // Places the panel under `anchor` (screen coordinates), or near the pointer when empty.
    void position(const QRect& anchor);
    // Shows without activating.
    void present();
};

}  // namespace vazadar
