#pragma once
// Mouse button presses anywhere on an X11 display, whichever client's window they land in,
// through XInput2 raw events selected on the root window. Used to close a surface that never
// takes the focus when the user clicks elsewhere.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace vazadar {

class X11PointerPresses {
public:
    // Status when no X display can be reached, or it has no XInput 2.
    static constexpr int32_t noDisplay = -1;
    static constexpr int32_t noXInput2 = -2;

    struct Point {
        int x = 0;
        int y = 0;
        bool operator==(const Point&) const = default;
    };

    // Connects to `display`, or to $DISPLAY when empty.
    static std::expected<std::unique_ptr<X11PointerPresses>, int32_t> connect(const std::string& display = {});
    ~X11PointerPresses();
    X11PointerPresses(const X11PointerPresses&) = delete;
    X11PointerPresses& operator=(const X11PointerPresses&) = delete;

    // Readable when events wait; read them with readPresses().
    int fd() const;
    // Reads every waiting event; the pointer's position on the root window at each press.
    std::vector<Point> readPresses();

private:
    struct State;
    explicit X11PointerPresses(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vazadar
