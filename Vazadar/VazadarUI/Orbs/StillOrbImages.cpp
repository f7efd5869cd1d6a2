#include "Vazadar/VazadarUI/Orbs/StillOrbImages.hpp"

namespace vazadar {

QImage StillOrbImages::image(OrbImageState state, double now) {
    state.pixels = clampedPixels(state.pixels);
    for (const auto& [stored, image] : images_)
        if (stored == state) return image;
    PadImageRef orb = cache_.image(state, now);
    if (!orb) return {};
    cairo_surface_t* surface = orb->surface();
    QImage image = QImage(cairo_image_surface_get_data(surface), orb->width(), orb->height(),
                          cairo_image_surface_get_stride(surface), QImage::Format_RGB32)
                       .copy();
    if (images_.size() >= limit) images_.clear();
    images_.emplace_back(state, image);
    return image;
}

}  // namespace vazadar
