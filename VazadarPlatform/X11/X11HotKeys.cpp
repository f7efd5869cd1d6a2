#include "VazadarPlatform/X11/X11HotKeys.hpp"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace vazadar {

namespace {
constexpr uint16_t hotKeyModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Caps Lock and Num Lock change the state a press arrives with; each combination is grabbed.
constexpr std::array<uint16_t, 4> lockVariants{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
}  // namespace

struct X11HotKeys::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* symbols = nullptr;
    // Grabbed key symbols and the key codes they were grabbed on.
    std::map<uint32_t, std::vector<xcb_keycode_t>> grabs;

    ~State() {
        if (symbols) xcb_key_symbols_free(symbols);
        if (connection) xcb_disconnect(connection);
    }

    std::vector<xcb_keycode_t> keyCodes(uint32_t keySymbol) {
        std::vector<xcb_keycode_t> codes;
        xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keySymbol);
        if (!found) return codes;
        for (xcb_keycode_t* code = found; *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
        std::free(found);
        return codes;
    }

    // Waits for the server to have processed the ungrabs, so another client may grab the keys
    // as soon as this returns.
    void ungrabCodes(const std::vector<xcb_keycode_t>& codes) {
        std::optional<xcb_void_cookie_t> last;
        for (auto code : codes) {
            for (auto variant : lockVariants) {
                last = xcb_ungrab_key_checked(connection, code, root, static_cast<uint16_t>(hotKeyModifiers | variant));
            }
        }
        if (!last) return;
        if (xcb_generic_error_t* error = xcb_request_check(connection, *last)) std::free(error);
    }
};

X11HotKeys::X11HotKeys(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11HotKeys::~X11HotKeys() {
    for (const auto& [symbol, codes] : state_->grabs) state_->ungrabCodes(codes);
}

std::expected<std::unique_ptr<X11HotKeys>, int32_t> X11HotKeys::connect(const std::string& display) {
    auto state = std::make_unique<State>();
    int screenNumber = 0;
    state->connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!state->connection || xcb_connection_has_error(state->connection)) return std::unexpected(noDisplay);
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(state->connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return std::unexpected(noDisplay);
    state->root = screens.data->root;
    state->symbols = xcb_key_symbols_alloc(state->connection);
    if (!state->symbols) return std::unexpected(noDisplay);
    return std::unique_ptr<X11HotKeys>(new X11HotKeys(std::move(state)));
}

int X11HotKeys::fd() const { return xcb_get_file_descriptor(state_->connection); }

int32_t X11HotKeys::grab(uint32_t keySymbol) {
    if (state_->grabs.contains(keySymbol)) return 0;
    auto codes = state_->keyCodes(keySymbol);
    if (codes.empty()) return noKeyCode;
    std::vector<xcb_void_cookie_t> cookies;
    for (auto code : codes) {
        for (auto variant : lockVariants) {
            cookies.push_back(xcb_grab_key_checked(state_->connection, 1, state_->root,
                                                   static_cast<uint16_t>(hotKeyModifiers | variant), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    int32_t status = 0;
    for (auto cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(state_->connection, cookie)) {
            if (status == 0) status = error->error_code;
            std::free(error);
        }
    }
    if (status == 0 && xcb_connection_has_error(state_->connection)) status = noDisplay;
    if (status != 0) {
        // Whatever part of the combination was taken is given back.
        state_->ungrabCodes(codes);
        return status;
    }
    state_->grabs[keySymbol] = codes;
    return 0;
}

void X11HotKeys::ungrab(uint32_t keySymbol) {
    auto found = state_->grabs.find(keySymbol);
    if (found == state_->grabs.end()) return;
    state_->ungrabCodes(found->second);
    state_->grabs.erase(found);
}

std::vector<uint32_t> X11HotKeys::readPresses() {
    std::vector<uint32_t> presses;
    while (xcb_generic_event_t* event = xcb_poll_for_event(state_->connection)) {
        uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS) {
            auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            bool modifiersHeld = (press->state & hotKeyModifiers) == hotKeyModifiers;
            for (const auto& [symbol, codes] : state_->grabs) {
                for (auto code : codes) {
                    if (modifiersHeld && code == press->detail) presses.push_back(symbol);
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            xcb_refresh_keyboard_mapping(state_->symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        }
        std::free(event);
    }
    return presses;
}

bool X11HotKeys::isBroken() const { return xcb_connection_has_error(state_->connection) != 0; }

}  // namespace vazadar
