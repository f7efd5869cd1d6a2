#pragma once
// Whether a pane client's application is in front: on X11 the nearest ancestor that owns a
// client window is the application, in front when it owns the active window. Without X11
// or without such an ancestor every client counts as in front.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vazadar {

class X11WindowActivation;

class PaneForegroundTest {
public:
    static constexpr int maxAncestorSteps = 12;

    // Connects to the X display when there is one.
    PaneForegroundTest();
    ~PaneForegroundTest();

    bool operator()(int32_t pid);
    // The test as a function that keeps this object alive.
    static std::function<bool(int32_t)> make();

private:
    std::mutex lock_;
    std::unique_ptr<X11WindowActivation> x11_;
};

}  // namespace vazadar
