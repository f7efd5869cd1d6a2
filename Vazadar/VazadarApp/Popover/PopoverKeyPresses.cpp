#include "Vazadar/VazadarApp/Popover/PopoverKeyPresses.hpp"

namespace vazadar {

namespace {

bool isKey(int64_t key) { return key >= 0 && key <= 8; }

}  // namespace

void PopoverKeyPresses::tap(KeyInputHandler& handler, int64_t key) {
    if (!isKey(key) || handler.downKey() || handler.isPageButtonHeld()) return;
    if (handler.popoverKey()) handler.reset();
    handler.handleKey(KeypadInputEvent::keyDown(key));
    if (handler.popoverKey()) handler.reset();
    handler.handleKey(KeypadInputEvent::keyUp(key));
}

bool PopoverKeyPresses::begin(KeyInputHandler& handler, int64_t key) {
    if (!isKey(key) || handler.downKey() || handler.isPageButtonHeld()) return false;
    handler.handleKey(KeypadInputEvent::keyDown(key));
    if (handler.downKey() != key) return false;
    handler.setPopoverKey(key);
    return true;
}

void PopoverKeyPresses::end(KeyInputHandler& handler, int64_t key) {
    if (handler.popoverKey() != key) return;
    handler.setPopoverKey(std::nullopt);
    handler.handleKey(KeypadInputEvent::keyUp(key));
}

void PopoverKeyPresses::cancel(KeyInputHandler& handler, int64_t key) {
    if (handler.popoverKey() == key) handler.reset();
}

}  // namespace vazadar
