#include "tests/VazadarApp/KeyInput/XvfbDisplay.hpp"

#include <poll.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace vazadar::testing {

namespace {
constexpr uint32_t capsLock = 0xFFE5;
}

std::optional<std::string> XvfbDisplay::findServer() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        auto candidate = std::filesystem::path(folder) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

XvfbDisplay::XvfbDisplay(const std::string& server) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    // Xvfb writes the display number it chose to this descriptor once it accepts clients, and
    // ends with its last client, so a test process that dies takes its server along.
    server_ = std::make_unique<ChildProcess>(
        server,
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-terminate",
                                 "-screen", "0", "320x240x24"},
        std::vector<std::string>{"PATH=/usr/bin:/bin"});
    ::close(fds[1]);
    std::string number;
    pollfd item{fds[0], POLLIN, 0};
    char c;
    while (::poll(&item, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    connection_ = xcb_connect(name_.c_str(), nullptr);
    other_ = xcb_connect(name_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_) || xcb_connection_has_error(other_)) {
        xcb_disconnect(connection_);
        xcb_disconnect(other_);
        connection_ = other_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    symbols_ = xcb_key_symbols_alloc(connection_);
}

XvfbDisplay::~XvfbDisplay() {
    if (symbols_) xcb_key_symbols_free(symbols_);
    if (connection_) xcb_disconnect(connection_);
    if (other_) xcb_disconnect(other_);
    if (server_) server_->kill();
}

xcb_keycode_t XvfbDisplay::keyCode(uint32_t keySymbol) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keySymbol);
    xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void XvfbDisplay::fake(uint8_t type, xcb_keycode_t code) {
    xcb_test_fake_input(connection_, type, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
}

void XvfbDisplay::typeChord(const std::vector<uint32_t>& modifiers, uint32_t keySymbol) {
    for (auto modifier : modifiers) fake(XCB_KEY_PRESS, keyCode(modifier));
    fake(XCB_KEY_PRESS, keyCode(keySymbol));
    fake(XCB_KEY_RELEASE, keyCode(keySymbol));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) fake(XCB_KEY_RELEASE, keyCode(*it));
    xcb_flush(connection_);
}

void XvfbDisplay::toggleCapsLock() {
    fake(XCB_KEY_PRESS, keyCode(capsLock));
    fake(XCB_KEY_RELEASE, keyCode(capsLock));
    xcb_flush(connection_);
}

bool XvfbDisplay::grabElsewhere(uint32_t keySymbol) {
    auto cookie = xcb_grab_key_checked(other_, 1, root_, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4,
                                       keyCode(keySymbol), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(other_, cookie);
    std::free(error);
    return error == nullptr;
}

bool XvfbDisplay::sync() {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), &error));
    bool ok = error == nullptr;
    std::free(error);
    return ok;
}

}  // namespace vazadar::testing
