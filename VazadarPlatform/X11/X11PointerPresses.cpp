#include "VazadarPlatform/X11/X11PointerPresses.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vazadar {

struct X11PointerPresses::State {
    Display* display = nullptr;
    int opcode = 0;
    ~State() {
        if (display) XCloseDisplay(display);
    }
};

X11PointerPresses::X11PointerPresses(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11PointerPresses::~X11PointerPresses() = default;

std::expected<std::unique_ptr<X11PointerPresses>, int32_t> X11PointerPresses::connect(const std::string& display) {
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!state->display) return std::unexpected(noDisplay);
    int event = 0, error = 0;
    if (!XQueryExtension(state->display, "XInputExtension", &state->opcode, &event, &error))
        return std::unexpected(noXInput2);
    int major = 2, minor = 0;
    if (XIQueryVersion(state->display, &major, &minor) != Success) return std::unexpected(noXInput2);

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(state->display, DefaultRootWindow(state->display), &mask, 1);
    XFlush(state->display);
    return std::unique_ptr<X11PointerPresses>(new X11PointerPresses(std::move(state)));
}

int X11PointerPresses::fd() const { return ConnectionNumber(state_->display); }

std::vector<X11PointerPresses::Point> X11PointerPresses::readPresses() {
    std::vector<Point> presses;
    auto* display = state_->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        auto& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != state_->opcode || !XGetEventData(display, &cookie))
            continue;
        if (cookie.evtype == XI_RawButtonPress) {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int buttons = 0;
            if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons))
                presses.push_back({rootX, rootY});
        }
        XFreeEventData(display, &cookie);
    }
    return presses;
}

}  // namespace vazadar
