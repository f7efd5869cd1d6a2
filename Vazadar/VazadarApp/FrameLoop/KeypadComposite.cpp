#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"

#include <algorithm>

#include "VazadarPlatform/Image/JPEGCodec.hpp"

namespace vazadar {

PadImageRef keypadCompositeImage(std::span<const PadImageRef> images) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, KeypadComposite::side, KeypadComposite::side);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    const size_t count = std::min<size_t>(images.size(), 9);
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>((i % 3) * KeypadComposite::pitch);
        const double y = static_cast<double>((i / 3) * KeypadComposite::pitch);
        const double side = KeypadComposite::keySide;
        cairo_save(cr);
        cairo_rectangle(cr, x, y, side, side);
        cairo_clip(cr);
        if (const auto& image = images[i]; image && image->width() > 0 && image->height() > 0) {
            cairo_translate(cr, x, y);
            cairo_scale(cr, side / image->width(), side / image->height());
            cairo_set_source_surface(cr, image->surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
        } else {
            cairo_set_source_rgb(cr, KeypadComposite::missingRed / 255.0, KeypadComposite::missingGreen / 255.0,
                                 KeypadComposite::missingBlue / 255.0);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return PadImage::adopt(surface);
}

PadImageRef decodeKeyJPEG(std::span<const uint8_t> jpeg) {
    auto decoded = decodeJPEG(jpeg);
    if (!decoded) return nullptr;
    return PadImage::fromRGB(decoded->rgb, decoded->width, decoded->height);
}

}  // namespace vazadar
