#include <algorithm>
#include <cmath>
#include <vector>

#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Split/SplitFocusRenderer.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"

namespace vazadar {

namespace {

double heightOf(const TextLineRef& line) { return line->ascent() + line->descent(); }

uint8_t byteOf(double v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

}  // namespace

std::optional<SplitFocusRenderer::CharacterPlacement> SplitFocusRenderer::characterPlacement(std::string_view name,
                                                                                          const RectF& d) {
    std::optional<SceneRect> ink = CharacterRenderer::shared().fixedInk(name);
    if (!ink || ink->null || !(ink->height > 0)) return std::nullopt;
    const double k = d.width / ink->height;
    const double size = 120 * k;
    const double inkMidY = ink->y + ink->height / 2;
    // Scene y points down like the canvas: the ink's middle meets the square's middle.
    const RectF square{d.minX() - ink->x * k, d.midY() - k * inkMidY, size, size};
    return CharacterPlacement{square, std::max(d.maxX(), d.minX() + k * ink->width)};
}

void SplitFocusRenderer::drawOrbLens(const TileImage& orb, cairo_t* target, const RectF& rect) {
    if (!orb) return;
    const double rounded = std::round(rect.width);
    if (!std::isfinite(rounded) || rounded > sideLimit) return;
    const int n = std::max(static_cast<int>(rounded), 1);
    const int w = cairo_image_surface_get_width(orb.get()), h = cairo_image_surface_get_height(orb.get());
    if (w < 1 || h < 1) return;
    // The orb as premultiplied ARGB32 so both image formats read alike.
    TileImage source = makeTileImage(CAIRO_FORMAT_ARGB32, w, h);
    TileImage lens = makeTileImage(CAIRO_FORMAT_ARGB32, n, n);
    if (!source || !lens) return;
    cairo_t* cr = cairo_create(source.get());
    cairo_set_source_surface(cr, orb.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(source.get());
    const unsigned char* src = cairo_image_surface_get_data(source.get());
    const int srcStride = cairo_image_surface_get_stride(source.get());
    unsigned char* out = cairo_image_surface_get_data(lens.get());
    const int outStride = cairo_image_surface_get_stride(lens.get());
    for (int i = 0; i < n; ++i) {
        auto* row = reinterpret_cast<uint32_t*>(out + i * outStride);
        const double v = (i + 0.5) / n - 0.5;
        const int sy = std::clamp(static_cast<int>((0.84 - 2 * 0.42 * std::abs(v)) * h), 0, h - 1);
        for (int j = 0; j < n; ++j) {
            const double u = (j + 0.5) / n - 0.5;
            const int sx = std::clamp(static_cast<int>((2 * 0.42 * u + 0.5) * w), 0, w - 1);
            const uint32_t p = *reinterpret_cast<const uint32_t*>(src + sy * srcStride + sx * 4);
            const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const double m = std::clamp((0.5 - std::sqrt(u * u + v * v)) / 0.12, 0.0, 1.0);
            const double q =
                m * std::min(std::max({std::abs(r - 11), std::abs(g - 9), std::abs(b - 8)}) / 24, 1.0);
            row[j] = uint32_t(byteOf(255 * q)) << 24 | uint32_t(byteOf((m * (r - 11) + 11) * q)) << 16 |
                     uint32_t(byteOf((m * (g - 9) + 9) * q)) << 8 | byteOf((m * (b - 8) + 8) * q);
        }
    }
    cairo_surface_mark_dirty(lens.get());
    // On whole device pixels; a lens of the rectangle's own size needs no interpolation.
    cairo_save(target);
    double ox = rect.x, oy = rect.y;
    cairo_user_to_device(target, &ox, &oy);
    ox = std::round(ox);
    oy = std::round(oy);
    cairo_device_to_user(target, &ox, &oy);
    cairo_translate(target, ox, oy);
    cairo_scale(target, rect.width / n, rect.height / n);
    cairo_set_source_surface(target, lens.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(target),
                             rect.width == n && rect.height == n ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BEST);
    cairo_rectangle(target, 0, 0, n, n);
    cairo_fill(target);
    cairo_restore(target);
}

TileImage SplitFocusRenderer::header(const SplitHeaderContent& c, int64_t width, int64_t height, double s,
                                     const TileImage& wash, double time, const TileImage& orb,
                                     const std::optional<DemoLoopClock>& clock) {
    if (width < 1 || height < 1) return nullptr;
    const OrbPalette& orbPalette = tiles_.orbPalette(c.agent);
    TileImage image = makeCanvas(width, height, orbPalette.bg);
    if (!image) return nullptr;
    const SplitPalette P = SplitPalette::make(orbPalette);
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    cairo_t* cr = cairo_create(image.get());
    if (wash) {
        tiles_.setAppearance(appearance);
        DetailTileText text(DetailTileText::Kind::empty);
        text.agent = c.agent;
        text.activity = c.activity;
        if (TileImage tile = tiles_.render(text, TilePicture::orb(wash), static_cast<int>(width),
                                           static_cast<int>(height), TileTravelDecoration(), TileLook::phone,
                                           std::nullopt, 0)) {
            cairo_set_source_surface(cr, tile.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    const double side = std::min(H, 44 * s);
    const RectF square{4 * s, (H - side) / 2, side, side};
    {
        const RGBAColor halo = RGBAColor::fromRGB(isWaiting(c.activity) ? P.accent : P.ink);
        cairo_pattern_t* g = cairo_pattern_create_radial(square.midX(), square.midY(), 0, square.midX(), square.midY(),
                                                         1.3 * side);
        cairo_pattern_add_color_stop_rgba(g, 0, halo.red, halo.green, halo.blue, 0.34);
        cairo_pattern_add_color_stop_rgba(g, 1, halo.red, halo.green, halo.blue, 0);
        cairo_pattern_set_extend(g, CAIRO_EXTEND_NONE);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    double xT = square.maxX();
    const KeypadTheme theme = appearance.keypadThemeFor(c.agent);
    bool lens = theme == KeypadTheme::frosted;
    if (!lens) {
        const std::string name(toString(theme));
        auto ramp = characterRamp(orbPalette, c.activity);
        auto placement = characterPlacement(name, square);
        if (CharacterRenderer::shared().scene(name) && ramp && placement) {
            std::optional<double> phase;
            if (clock) phase = clock->phaseSeconds;
            CharacterRenderer::shared().draw(name, c.activity, *ramp, cr, placement->square, {}, time, c.uid, phase);
            xT = std::max(placement->trailingX, square.maxX());
        } else {
            lens = true;
        }
    }
    if (lens && orb) drawOrbLens(orb, cr, square);
    // Title and second line.
    const double xL = xT + 10 * s;
    const double wP = c.waiting >= 1 ? 88 * s : 0, wT = c.timer.empty() ? 0 : 34 * s;
    const double Wt = std::max(W - xL - 8 * s - wP - wT - 8 * s, 10.0);
    TextLineRef title = TextLines::line(c.title, font(false, 14 * s, 650), RGBAColor::fromRGB(P.ink), false);
    if (title->width() > Wt) title = title->truncated(Wt);
    std::string second = c.provider;
    if (!c.state.empty()) second += (second.empty() ? "" : " · ") + c.state;
    TextLineRef detail = TextLines::line(second, font(false, 10 * s, 450), RGBAColor::fromRGB(P.dim), false);
    if (detail->width() > Wt) detail = detail->truncated(Wt);
    const double titleHeight = c.title.empty() ? 0 : heightOf(title);
    const double detailHeight = second.empty() ? 0 : heightOf(detail);
    const double top = (H - (titleHeight + 3 * s + detailHeight)) / 2;
    if (!c.title.empty()) title->draw(cr, xL, top + title->ascent());
    if (!second.empty()) detail->draw(cr, xL, top + titleHeight + 3 * s + detail->ascent());
    double r = W - 4 * s;
    if (c.waiting >= 1) {
        const RectF pill{W - 88 * s, (H - 22 * s) / 2, 84 * s, 22 * s};
        addRoundedRectPath(cr, pill, 11 * s);
        RGBAColor fill = RGBAColor::fromRGB(P.accent, 0.15);
        cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
        cairo_fill(cr);
        const double lw = std::max(s, 1.0);
        addRoundedRectPath(cr, RectF{pill.x + lw / 2, pill.y + lw / 2, pill.width - lw, pill.height - lw}, 11 * s);
        RGBAColor edge = RGBAColor::fromRGB(P.accent, 0.45);
        cairo_set_source_rgba(cr, edge.red, edge.green, edge.blue, edge.alpha);
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
        TextLineRef label = TextLines::line(std::to_string(c.waiting) + " waiting  \u203A", font(false, 10.5 * s, 550),
                                            RGBAColor::fromRGB(P.accent), false);
        label->draw(cr, pill.midX() - label->width() / 2, (H - heightOf(label)) / 2 + label->ascent());
        r = r - 8 * s - 84 * s;
    }
    if (!c.timer.empty()) {
        TextLineRef timer = TextLines::line(c.timer, font(true, 11 * s, 500), RGBAColor::fromRGB(P.accent), false);
        timer->draw(cr, r - timer->width(), (H - heightOf(timer)) / 2 + timer->ascent());
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

}  // namespace vazadar
