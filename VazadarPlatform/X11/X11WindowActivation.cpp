#include "VazadarPlatform/X11/X11WindowActivation.hpp"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>

namespace vazadar {

namespace {
bool isWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return type && std::strcmp(type, "wayland") == 0;
}
}  // namespace

struct X11WindowActivation::State {
    xcb_connection_t* connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    int screen = 0;
    xcb_window_t root = 0;

    ~State() {
        if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
        if (connection) xcb_disconnect(connection);
    }

    bool isViewable(xcb_window_t window) {
        auto reply = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        if (!reply) return false;
        bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE && !reply->override_redirect;
        std::free(reply);
        return viewable;
    }

    // _NET_CLIENT_LIST when the window manager keeps one, else the root's children.
    std::vector<xcb_window_t> topLevelWindows() {
        std::vector<xcb_window_t> windows;
        xcb_ewmh_get_windows_reply_t list{};
        if (xcb_ewmh_get_client_list_stacking_reply(&ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, screen), &list,
                                                    nullptr)) {
            windows.assign(list.windows, list.windows + list.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&list);
            return windows;
        }
        auto tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (!tree) return windows;
        auto* children = xcb_query_tree_children(tree);
        windows.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        return windows;
    }
};

X11WindowActivation::X11WindowActivation(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11WindowActivation::~X11WindowActivation() = default;

std::unique_ptr<X11WindowActivation> X11WindowActivation::connect(const std::string& display) {
    if (display.empty() && isWaylandSession()) return nullptr;
    auto state = std::make_unique<State>();
    state->connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &state->screen);
    if (!state->connection || xcb_connection_has_error(state->connection)) return nullptr;
    auto* cookies = xcb_ewmh_init_atoms(state->connection, &state->ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&state->ewmh, cookies, nullptr)) return nullptr;
    state->ewmhReady = true;
    if (state->screen < 0 || state->screen >= state->ewmh.nb_screens) return nullptr;
    state->root = state->ewmh.screens[state->screen]->root;
    return std::unique_ptr<X11WindowActivation>(new X11WindowActivation(std::move(state)));
}

std::vector<uint32_t> X11WindowActivation::windowsOfProcess(int32_t pid) {
    std::vector<uint32_t> found;
    if (pid <= 0) return found;
    for (auto window : state_->topLevelWindows()) {
        uint32_t owner = 0;
        if (!xcb_ewmh_get_wm_pid_reply(&state_->ewmh, xcb_ewmh_get_wm_pid(&state_->ewmh, window), &owner, nullptr)) {
            continue;
        }
        if (owner == static_cast<uint32_t>(pid) && state_->isViewable(window)) found.push_back(window);
    }
    return found;
}

std::optional<int32_t> X11WindowActivation::activeWindowPID() {
    xcb_window_t active = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(&state_->ewmh, xcb_ewmh_get_active_window(&state_->ewmh, state_->screen),
                                          &active, nullptr) ||
        active == XCB_WINDOW_NONE)
        return std::nullopt;
    uint32_t owner = 0;
    if (!xcb_ewmh_get_wm_pid_reply(&state_->ewmh, xcb_ewmh_get_wm_pid(&state_->ewmh, active), &owner, nullptr))
        return std::nullopt;
    return static_cast<int32_t>(owner);
}

bool X11WindowActivation::managerActivates() {
    xcb_ewmh_get_atoms_reply_t supported{};
    if (!xcb_ewmh_get_supported_reply(&state_->ewmh, xcb_ewmh_get_supported(&state_->ewmh, state_->screen),
                                      &supported, nullptr)) {
        return false;
    }
    bool found = false;
    for (uint32_t i = 0; i < supported.atoms_len; ++i) {
        if (supported.atoms[i] == state_->ewmh._NET_ACTIVE_WINDOW) found = true;
    }
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    return found;
}

bool X11WindowActivation::activate(uint32_t window) {
    auto* c = state_->connection;
    xcb_void_cookie_t cookie{};
    if (managerActivates()) {
        // Source 2: a pager-like request, which window managers honour over focus stealing rules.
        cookie = xcb_ewmh_request_change_active_window(&state_->ewmh, state_->screen, window,
                                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                                       XCB_WINDOW_NONE);
        auto* error = xcb_request_check(c, cookie);
        if (error) {
            std::free(error);
            return false;
        }
        return true;
    }
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    auto raise = xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    auto focus = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    bool ok = true;
    for (auto check : {raise, focus}) {
        if (auto* error = xcb_request_check(c, check)) {
            std::free(error);
            ok = false;
        }
    }
    return ok;
}

}  // namespace vazadar
