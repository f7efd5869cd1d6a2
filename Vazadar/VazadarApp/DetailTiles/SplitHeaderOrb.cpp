#include "Vazadar/VazadarApp/DetailTiles/SplitHeaderOrb.hpp"

#include <cmath>

namespace vazadar {

namespace {

// R, G, B, A rows into an opaque Cairo image (B, G, R, X).
TileImage fromExport(const KeyExportImage& key) {
    if (key.width < 1 || key.height < 1 || key.bytesPerRow < key.width * 4 ||
        key.rgba.size() < size_t(key.bytesPerRow * key.height))
        return nullptr;
    TileImage image = makeTileImage(CAIRO_FORMAT_RGB24, int(key.width), int(key.height));
    if (!image) return nullptr;
    cairo_surface_flush(image.get());
    unsigned char* out = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int64_t y = 0; y < key.height; ++y) {
        const uint8_t* row = key.rgba.data() + y * key.bytesPerRow;
        unsigned char* dst = out + y * stride;
        for (int64_t x = 0; x < key.width; ++x) {
            dst[4 * x + 0] = row[4 * x + 2];
            dst[4 * x + 1] = row[4 * x + 1];
            dst[4 * x + 2] = row[4 * x + 0];
            dst[4 * x + 3] = 0xFF;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

}  // namespace

TileImage SplitHeaderOrb::image(const SessionSnapshot& session, const Appearance& appearance, int64_t pixels,
                                double now) {
    if (appearance.keypadThemeFor(session.agent) != KeypadTheme::frosted) return nullptr;
    if (!std::isfinite(now)) return nullptr;
    const AdapterPaletteSpec spec = appearance.paletteSpec(session.agent);
    const FrameKey key{session.uid(), session.activity, session.activitySince, session.toolKind,
                       int64_t(std::floor(now * 15)), pixels, spec, appearance.brightness};
    for (const auto& [stored, image] : images_)
        if (stored == key) return image;

    const RendererKey rendererKey{session.agent, spec, appearance.brightness};
    FrostedKeypadRenderer* renderer = nullptr;
    for (auto& [stored, made] : renderers_)
        if (stored == rendererKey) renderer = made.get();
    if (!renderer) {
        const Appearance dedicated = Appearance::fromSettings(Palette::standard(), 40, appearance.brightness,
                                                              {{session.agent, spec}}, true, false, true,
                                                              KeypadTheme::frosted, {});
        auto made = KeypadRendererFactory::make(dedicated);
        if (!made) return nullptr;
        if (renderers_.size() >= rendererLimit) renderers_.clear();
        renderer = made.get();
        renderers_.emplace_back(rendererKey, std::move(made));
    }
    auto exported = renderer->exportKey(session, now);
    if (!exported) return nullptr;
    TileImage image = fromExport(*exported);
    if (!image) return nullptr;
    if (images_.size() >= imageLimit) images_.clear();
    images_.emplace_back(key, image);
    return image;
}

}  // namespace vazadar
