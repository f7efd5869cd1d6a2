#pragma once
// A private X server (Xvfb) started as a child process on a display number it picks itself,
// and a client connection that types on it through XTest.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.hpp"

namespace vazadar::testing {

class XvfbDisplay {
public:
    // The Xvfb binary on PATH; none when it is not installed.
    static std::optional<std::string> findServer();

    explicit XvfbDisplay(const std::string& server);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N" once the server accepts connections; empty when it did not start.
    const std::string& name() const { return name_; }
    bool ready() const { return connection_ != nullptr; }

    // Presses the modifiers, then `keySymbol`, then lets everything go, in one request batch.
    void typeChord(const std::vector<uint32_t>& modifiers, uint32_t keySymbol);
    // Taps Caps Lock, switching its lock on or off.
    void toggleCapsLock();
    // A second client holding control+alt+super+`keySymbol`, so that nobody else can grab it.
    bool grabElsewhere(uint32_t keySymbol);
    // True once the server has answered every request sent so far.
    bool sync();
    // Ends the server now.
    void stopServer() {
        if (server_) server_->kill();
    }

private:
    xcb_keycode_t keyCode(uint32_t keySymbol);
    void fake(uint8_t type, xcb_keycode_t code);

    std::unique_ptr<ChildProcess> server_;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_connection_t* other_ = nullptr;
    xcb_key_symbols_t* symbols_ = nullptr;
    xcb_window_t root_ = 0;
};

// Key symbols of the hot key modifiers.
inline constexpr uint32_t controlLeft = 0xFFE3;
inline constexpr uint32_t altLeft = 0xFFE9;
inline constexpr uint32_t superLeft = 0xFFEB;
inline constexpr uint32_t shiftLeft = 0xFFE1;

}  // namespace vazadar::testing
