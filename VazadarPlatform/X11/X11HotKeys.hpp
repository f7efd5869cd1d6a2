#pragma once
// System-wide hot keys on X11: keys grabbed on the root window with Control+Mod1+Mod4 (also
// with Lock and Mod2 held, so Caps Lock and Num Lock do not hide them), read back as key
// presses from the connection's descriptor.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vazadar {

class X11HotKeys {
public:
    // Registration status when no X display can be reached (a Wayland session, no DISPLAY).
    static constexpr int32_t noDisplay = -1;
    // Registration status when the keyboard map has no key for the key symbol.
    static constexpr int32_t noKeyCode = -2;

    // Connects to `display`, or to $DISPLAY when empty; noDisplay when that fails.
    static std::expected<std::unique_ptr<X11HotKeys>, int32_t> connect(const std::string& display = {});
    ~X11HotKeys();
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    // Readable when events wait; read them with readPresses().
    int fd() const;
    // Grabs the key of `keySymbol` with the hot key modifiers; 0, or the X error code (10,
    // BadAccess, when another client holds the same combination), or noKeyCode.
    int32_t grab(uint32_t keySymbol);
    void ungrab(uint32_t keySymbol);
    // Reads every waiting event and returns the key symbols of the grabbed keys pressed, in order.
    std::vector<uint32_t> readPresses();
    // The server closed the connection or it broke; nothing more will arrive.
    bool isBroken() const;

private:
    struct State;
    explicit X11HotKeys(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vazadar
