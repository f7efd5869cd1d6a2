#include "VazadarRender/Text/KeyTextRects.hpp"

namespace vazadar {

namespace {
thread_local KeyTextRects* installed = nullptr;
}

KeyTextRects* KeyTextRects::current() { return installed; }

KeyTextRects::Installation::Installation(KeyTextRects& collector) : previous_(installed) { installed = &collector; }

KeyTextRects::Installation::~Installation() { installed = previous_; }

std::vector<RectF> measureKeyTextRects(const std::function<void(Canvas&)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_t* cr = cairo_create(surface);
    KeyTextRects collector;
    collector.measuring = true;
    {
        KeyTextRects::Installation installation(collector);
        Canvas canvas(cr);
        draw(canvas);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return collector.rects;
}

}  // namespace vazadar
