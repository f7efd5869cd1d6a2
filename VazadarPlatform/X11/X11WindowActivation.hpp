#pragma once
// Brings another client's top-level window forward on X11: the windows of a process are
// those whose _NET_WM_PID names it; the window manager is asked through _NET_ACTIVE_WINDOW,
// or, when it does not announce that, the window is raised and given the input focus.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

class X11WindowActivation {
public:
    // Connects to `display`, or to $DISPLAY when empty; nothing when no X display can be
    // reached or the session is a Wayland one.
    static std::unique_ptr<X11WindowActivation> connect(const std::string& display = {});
    ~X11WindowActivation();
    X11WindowActivation(const X11WindowActivation&) = delete;
    X11WindowActivation& operator=(const X11WindowActivation&) = delete;

    // Mapped top-level windows whose _NET_WM_PID is `pid`, in stacking order from the bottom.
    std::vector<uint32_t> windowsOfProcess(int32_t pid);
    // True once the request was sent and the server accepted it.
    bool activate(uint32_t window);
    // The _NET_WM_PID of the window _NET_ACTIVE_WINDOW names; nothing without one.
    std::optional<int32_t> activeWindowPID();
    // Whether the window manager announces _NET_ACTIVE_WINDOW.
    bool managerActivates();

private:
    struct State;
    explicit X11WindowActivation(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vazadar
