#include "Vazadar/VazadarUI/Popover/PopoverImage.hpp"

namespace vazadar::PopoverImage {

namespace {

void releaseHold(void* hold) { delete static_cast<PadImageRef*>(hold); }

}  // namespace

QImage wrap(const PadImageRef& image) {
    if (!image) return {};
    cairo_surface_t* surface = image->surface();
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) return {};
    const uchar* data = cairo_image_surface_get_data(surface);
    if (!data) return {};
    return QImage(data, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                  cairo_image_surface_get_stride(surface), QImage::Format_RGB32, releaseHold, new PadImageRef(image));
}

QImage copy(const TileImage& image) {
    if (!image) return {};
    cairo_surface_t* surface = image.get();
    cairo_surface_flush(surface);
    const auto format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return {};
    const uchar* data = cairo_image_surface_get_data(surface);
    if (!data) return {};
    const QImage view(data, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                      cairo_image_surface_get_stride(surface),
                      format == CAIRO_FORMAT_RGB24 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    return view.copy();
}

}  // namespace vazadar::PopoverImage
