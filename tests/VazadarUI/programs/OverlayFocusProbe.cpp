// Runs on an X server (DISPLAY): focuses a window of its own, shows the keypad overlay, and
// checks that the X input focus stays on that window; then clicks outside the overlay through
// XTest and checks that the raw pointer watch reports it. Exit 0 when both hold.
#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Vazadar/VazadarUI/Shell/KeypadOverlayPanel.hpp"
#include "VazadarPlatform/X11/X11PointerPresses.hpp"

using namespace vazadar;

namespace {

bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

xcb_window_t inputFocus(xcb_connection_t* connection) {
    auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    xcb_window_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 10;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    QWidget client;
    client.setWindowTitle("client");
    client.setGeometry(400, 400, 200, 100);
    client.show();
    client.activateWindow();
    const auto clientWindow = static_cast<xcb_window_t>(client.winId());
    if (!spinUntil([&] { return inputFocus(connection) == clientWindow; })) {
        std::fprintf(stderr, "probe: the client window never got the focus\n");
        return 11;
    }

    auto pointer = X11PointerPresses::connect();
    if (!pointer) return 12;

    KeypadOverlayPanel panel;
    panel.position(QRect(100, 0, 20, 20));
    panel.present();
    if (!spinUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); })) return 13;
    // The overlay was mapped after any focus request Qt made for it, so by its exposure the
    // server has handled that request.
    QCoreApplication::processEvents();
    if (inputFocus(connection) != clientWindow) {
        std::fprintf(stderr, "probe: showing the overlay moved the focus\n");
        return 1;
    }
    if (panel.isActiveWindow()) {
        std::fprintf(stderr, "probe: the overlay became the active window\n");
        return 1;
    }

    // A click below the overlay, seen through the raw pointer watch.
    const QRect frame = panel.frameGeometry();
    const int16_t x = static_cast<int16_t>(frame.left() + 5);
    const int16_t y = static_cast<int16_t>(frame.bottom() + 40);
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(connection);
    pollfd item{(*pointer)->fd(), POLLIN, 0};
    std::vector<X11PointerPresses::Point> presses;
    for (int turns = 0; turns < 100 && presses.empty(); ++turns) {
        presses = (*pointer)->readPresses();
        if (presses.empty()) ::poll(&item, 1, 100);
    }
    if (presses.size() != 1 || presses[0] != X11PointerPresses::Point{x, y} ||
        frame.contains(QPoint(presses[0].x, presses[0].y))) {
        std::fprintf(stderr, "probe: the click outside was not reported (%zu presses)\n", presses.size());
        return 2;
    }
    xcb_disconnect(connection);
    return 0;
}
