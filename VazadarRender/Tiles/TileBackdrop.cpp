#include "VazadarRender/Tiles/TileBackdrop.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

namespace {

struct FadeStop {
    double location, alpha;
};
constexpr FadeStop fadeStops[] = {{0.0, 0.0}, {0.42, 0.0}, {0.62, 0.3}, {0.82, 0.75}, {1.0, 1.0}};

TileImage buildOrbMask() {
    TileImage mask = makeTileImage(CAIRO_FORMAT_A8, 64, 64);
    if (!mask) return nullptr;
    cairo_t* cr = cairo_create(mask.get());
    cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 0, 32, 32, 32);
    for (const auto& s : fadeStops) cairo_pattern_add_color_stop_rgba(g, s.location, 0, 0, 0, 1 - s.alpha);
    cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, g);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(mask.get());
    return ok ? mask : nullptr;
}

// Draws the image stretched into the rectangle with the filter, at the alpha, optionally
// through the orb mask stretched over `maskRect`.
void paintInto(cairo_t* cr, const TileImage& image, const RectF& rect, cairo_filter_t filter, double alpha,
               const TileImage& mask, const std::optional<RectF>& maskRect) {
    if (!image || !(rect.width > 0) || !(rect.height > 0)) return;
    const double iw = cairo_image_surface_get_width(image.get()), ih = cairo_image_surface_get_height(image.get());
    if (iw < 1 || ih < 1) return;
    cairo_save(cr);
    bool masked = mask && maskRect && maskRect->width > 0 && maskRect->height > 0;
    if (masked) cairo_push_group(cr);
    paintStretched(cr, image, rect.x, rect.y, rect.width, rect.height, filter, masked ? 1 : alpha);
    if (masked) {
        cairo_pop_group_to_source(cr);
        cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
        cairo_push_group(cr);
        cairo_set_source(cr, source);
        cairo_pattern_t* m = cairo_pattern_create_for_surface(mask.get());
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, 64 / maskRect->width, 64 / maskRect->height);
        cairo_matrix_translate(&matrix, -maskRect->x, -maskRect->y);
        cairo_pattern_set_matrix(m, &matrix);
        cairo_pattern_set_filter(m, CAIRO_FILTER_GOOD);
        cairo_mask(cr, m);
        cairo_pattern_destroy(m);
        cairo_pattern_destroy(source);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void paintShade(cairo_t* cr, const TileImage& shade, int width, int height) {
    if (!shade) return;
    const double sw = cairo_image_surface_get_width(shade.get()), sh = cairo_image_surface_get_height(shade.get());
    cairo_save(cr);
    cairo_scale(cr, width / sw, height / sh);
    cairo_set_source_surface(cr, shade.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

size_t TileBackdrop::KeyHash::operator()(const BackdropKey& k) const {
    Hasher h;
    h.combineAll(k.width, k.height);
    return static_cast<size_t>(h.finalize());
}

size_t TileBackdrop::KeyHash::operator()(const ShadeKey& k) const {
    Hasher h;
    h.combineAll(k.width, k.height, k.shade, k.orbRow, k.bg);
    return static_cast<size_t>(h.finalize());
}

PointF TileBackdrop::orbCentre(int width, int height) {
    double m = std::min(width, height);
    return {std::round(width / 2.0), std::round(height - m / 118.0 * 21)};
}

double TileBackdrop::orbRadius(int width, int height) { return std::min(width, height) / 118.0 * 56; }

TileImage TileBackdrop::orbMask() {
    static const TileImage mask = buildOrbMask();
    return mask;
}

TileImage TileBackdrop::shade(Shade kind, const OrbPalette& palette, int width, int height,
                                    const TileImage& like) {
    if (!like || width < 1 || height < 1) return nullptr;
    ShadeKey key{width, height, kind, 97.0, palette.bg};
    if (auto it = shadeCache_.find(key); it != shadeCache_.end()) return it->second;
    const int pw = cairo_image_surface_get_width(like.get()), ph = cairo_image_surface_get_height(like.get());
    TileImage image = makeTileImage(CAIRO_FORMAT_ARGB32, pw, ph);
    if (!image) return nullptr;
    cairo_t* cr = cairo_create(image.get());
    cairo_scale(cr, double(pw) / width, double(ph) / height);
    const double W = width, H = height;
    const double s = std::min(W, H) / 118;
    const double t = std::round(H - 21 * s);
    RGBAColor bg = RGBAColor::fromRGB(palette.bg);
    if (kind == Shade::orbFade || kind == Shade::orbFadeBare) {
        double cx = std::round(W / 2);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, t, 0, cx, t, std::max(56 * s, 1e-6));
        for (const auto& stop : fadeStops)
            cairo_pattern_add_color_stop_rgba(g, stop.location, bg.red, bg.green, bg.blue, stop.alpha);
        cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    if (kind != Shade::orbFadeBare) {
        const double x = std::clamp(1 - t / H, 0.05, 0.95);
        const bool wash = kind == Shade::wash;
        cairo_pattern_t* g = cairo_pattern_create_linear(0, H, 0, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, bg.red, bg.green, bg.blue, wash ? 0.45 : 0.38);
        cairo_pattern_add_color_stop_rgba(g, x, bg.red, bg.green, bg.blue, wash ? 0.1 : 0.38);
        cairo_pattern_add_color_stop_rgba(g, 1, bg.red, bg.green, bg.blue, wash ? 0.66 : 0.6);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    if (shadeCache_.size() > shadeCapacity - 1) shadeCache_.clear();
    shadeCache_.emplace(key, image);
    return image;
}

std::optional<TileBackdrop::Pair> TileBackdrop::backdrop(
    const std::optional<TilePicture>& picture, const OrbPalette& palette, int width, int height,
    const std::vector<TileTravelDecoration::Orb>& orbs, bool resident, bool keypad) {
    if (width < 1 || height < 1 || width > tileImageLimit || height > tileImageLimit) return std::nullopt;
    BackdropKey key{width, height};
    Pair pair;
    if (auto it = backdropContexts_.find(key); it != backdropContexts_.end()) {
        pair = it->second;
    } else {
        const int qw = std::max((width + 3) / 4, 1), qh = std::max((height + 3) / 4, 1);
        pair.backdrop = makeTileImage(CAIRO_FORMAT_RGB24, qw, qh);
        pair.blurTarget = makeTileImage(CAIRO_FORMAT_RGB24, qw, qh);
        if (!pair.backdrop || !pair.blurTarget) return std::nullopt;
        if (backdropContexts_.size() > backdropCapacity - 1) backdropContexts_.clear();
        backdropContexts_.emplace(key, pair);
    }
    const double W = width, H = height;
    const double qw = cairo_image_surface_get_width(pair.backdrop.get());
    const double qh = cairo_image_surface_get_height(pair.backdrop.get());
    cairo_t* cr = cairo_create(pair.backdrop.get());
    cairo_scale(cr, qw / W, qh / H);
    RGBAColor bg = RGBAColor::fromRGB(palette.bg);
    cairo_set_source_rgb(cr, bg.red, bg.green, bg.blue);
    cairo_paint(cr);

    const double s = std::min(W, H) / 118;
    const TileImage mask = orbMask();
    Shade k = Shade::wash;
    if (picture && picture->kind == TilePicture::Kind::key) {
        TileImage small = makeTileImage(CAIRO_FORMAT_RGB24, 8, 8);
        if (small && picture->image) {
            cairo_t* sc = cairo_create(small.get());
            paintInto(sc, picture->image, {0, 0, 8, 8}, CAIRO_FILTER_BEST, 1, nullptr, std::nullopt);
            cairo_destroy(sc);
            cairo_surface_flush(small.get());
            paintInto(cr, small, {0, 0, W, H}, CAIRO_FILTER_GOOD, 1, nullptr, std::nullopt);
        }
    } else if (picture && picture->kind == TilePicture::Kind::orb) {
        if (!orbs.empty()) {
            if (resident && mask) {
                PointF c = orbCentre(width, height);
                double r = 56 * s;
                paintInto(cr, picture->image, {W / 2 - 59 * s, H - 118 * s, 118 * s, 118 * s}, CAIRO_FILTER_FAST, 1,
                          mask, RectF{c.x - r, c.y - r, 2 * r, 2 * r});
            }
            k = Shade::orbScrim;
        } else if (resident) {
            double side = std::min(W, H);
            paintInto(cr, picture->image, {(W - side) / 2, H - side, side, side}, CAIRO_FILTER_FAST, 1, nullptr,
                      std::nullopt);
            k = Shade::orbFade;
        } else {
            k = Shade::orbScrim;
        }
    }
    auto travellers = [&] {
        if (!mask) return;
        for (const auto& orb : orbs) {
            const double tw = std::trunc(orb.tileSize.width), th = std::trunc(orb.tileSize.height);
            const double so = std::min(tw, th) / 118, r = 56 * so;
            const double ox = orb.offset.x, oy = orb.offset.y;
            RectF maskRect{ox + std::round(tw / 2) - r, oy + std::round(th - 21 * so) - r, 2 * r, 2 * r};
            RectF square{ox + (tw - 118 * so) / 2, oy + th - 118 * so, 118 * so, 118 * so};
            paintInto(cr, orb.image, square, CAIRO_FILTER_FAST, std::clamp(orb.weight, 0.0, 1.0), mask, maskRect);
        }
    };
    if (keypad) {
        if (k == Shade::orbFade) paintShade(cr, shade(Shade::orbFadeBare, palette, width, height, pair.backdrop), width, height);
        else if (k == Shade::wash) paintShade(cr, shade(Shade::wash, palette, width, height, pair.backdrop), width, height);
        travellers();
    } else {
        travellers();
        if (!orbs.empty()) k = Shade::orbScrim;
        paintShade(cr, shade(k, palette, width, height, pair.backdrop), width, height);
    }
    cairo_destroy(cr);
    cairo_surface_flush(pair.backdrop.get());
    return pair;
}

}  // namespace vazadar
