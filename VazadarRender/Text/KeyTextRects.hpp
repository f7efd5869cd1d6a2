#pragma once
// The per-thread collector of the rectangles of key text lines.
#include <functional>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"

namespace vazadar {

class KeyTextRects {
public:
    std::vector<RectF> rects;
    bool measuring = false;

    // The collector installed on the calling thread, or nullptr.
    static KeyTextRects* current();

    // Installs a collector on the calling thread for its lifetime, then puts back
    // whatever was installed before.
    class Installation {
    public:
        explicit Installation(KeyTextRects& collector);
        ~Installation();
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;

    private:
        KeyTextRects* previous_;
    };
};

// The measuring pass: runs `draw` into a 1 x 1 context with a measuring collector
// installed and returns the rectangles every stamped line recorded.
std::vector<RectF> measureKeyTextRects(const std::function<void(Canvas&)>& draw);

}  // namespace vazadar
