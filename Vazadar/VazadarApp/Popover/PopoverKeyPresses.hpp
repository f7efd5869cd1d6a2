#pragma once
// The popover's key presses on the keypad's own key input handler, so that a popover key
// behaves like the keypad key of the same index.
#include <cstdint>

#include "Vazadar/VazadarApp/KeyInput/KeyInputHandler.hpp"

namespace vazadar {

namespace PopoverKeyPresses {

// A whole press and release; nothing for keys outside 0...8 or while a key or page button is held.
void tap(KeyInputHandler& handler, int64_t key);
// Presses the key down; true when the handler now holds it for the popover.
bool begin(KeyInputHandler& handler, int64_t key);
// Releases the key `begin` pressed; nothing for another key.
void end(KeyInputHandler& handler, int64_t key);
// Abandons every key interaction when the popover holds `key`.
void cancel(KeyInputHandler& handler, int64_t key);

}  // namespace PopoverKeyPresses

}  // namespace vazadar
