#pragma once
// A QImage over a pad picture's pixels (no copy); valid while the picture lives, so callers
// keep the PadImageRef alongside.
#include <QImage>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"

namespace vazadar {

inline QImage padImageView(const PadImage& image) {
    cairo_surface_t* surface = image.surface();
    // RGB24 is 32-bit 0xffRRGGBB-style words with an unused top byte: Qt's RGB32.
    return QImage(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                  cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), QImage::Format_RGB32);
}

}  // namespace vazadar
