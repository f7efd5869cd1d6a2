#include "VazadarRender/Tiles/NativeTileComposer.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Character/CharacterRenderer.hpp"

namespace vazadar {

size_t NativeTileComposer::KeyHash::operator()(const TextLayerCacheKey& k) const {
    Hasher h;
    h.combineAll(k.text, k.width, k.height, k.appearance, k.typeface, k.fontGeneration);
    return static_cast<size_t>(h.finalize());
}

std::string NativeTileComposer::identityText(const DetailTileText& t) {
    std::string lines = "[";
    for (size_t i = 0; i < t.lines.size(); ++i) {
        if (i) lines += ", ";
        lines += "\"" + t.lines[i] + "\"";
    }
    lines += "]";
    std::string out;
    for (const std::string& part :
         {std::string(toString(t.kind)), t.title, t.agent ? t.agent->rawValue : std::string("none"), t.provider,
          t.state, std::string(toString(t.activity)), t.tool, t.timer, lines,
          std::string(t.isRemote ? "true" : "false")}) {
        out += part;
        out += "|";
    }
    out.pop_back();
    return out;
}

std::optional<SessionActivity> NativeTileComposer::characterActivity(const Appearance& appearance,
                                                                     const DetailTileText& text) {
    KeypadTheme theme = appearance.keypadThemeFor(text.agent);
    if (theme == KeypadTheme::frosted || text.kind != DetailTileText::Kind::session ||
        text.activity == SessionActivity::empty)
        return std::nullopt;
    if (!CharacterRenderer::shared().scene(toString(theme))) return std::nullopt;
    return text.activity;
}

void NativeTileComposer::liftDarkFloor(unsigned char* pixels, int stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            unsigned char* p = row + x * 4;  // B, G, R, X
            const int m = std::max({p[0], p[1], p[2]});
            if (m >= 32) continue;
            const double d = std::max(m - 11, 0) / 21.0;
            const double s = 1 - d * d * (3 - 2 * d);
            const int lift = static_cast<int>(std::round(9 * s));
            p[2] = static_cast<unsigned char>(p[2] + lift);
            p[1] = static_cast<unsigned char>(p[1] + lift);
            p[0] = static_cast<unsigned char>(p[0] + static_cast<int>(std::round(8 * s)));
        }
    }
}

TileImage NativeTileComposer::orbBackdrop(const TileImage& orb, uint32_t bg, int width, int height) {
    const int qw = std::max((width + 3) / 4, 1), qh = std::max((height + 3) / 4, 1);
    TileImage quarter = makeTileImage(CAIRO_FORMAT_ARGB32, qw, qh);
    if (!quarter) return nullptr;
    cairo_t* cr = cairo_create(quarter.get());
    fillTileOpaque(cr, bg, qw, qh);
    cairo_scale(cr, double(qw) / width, double(qh) / height);
    // A square as wide as the tile standing on its bottom edge; a wide tile loses the orb's top.
    paintStretched(cr, orb, 0, height - width, width, width, CAIRO_FILTER_FAST);
    cairo_destroy(cr);
    cairo_surface_flush(quarter.get());
    liftDarkFloor(cairo_image_surface_get_data(quarter.get()), cairo_image_surface_get_stride(quarter.get()), qw, qh);
    cairo_surface_mark_dirty(quarter.get());
    return quarter;
}

TileImage NativeTileComposer::render(const DetailTileText& text, const TileImage& orb, int width, int height,
                                     DetailTileRenderer& tileRenderer, const Appearance& appearance, double time,
                                     std::optional<DemoLoopClock> clock) {
    if (width < 1 || height < 1 || width > tileImageLimit || height > tileImageLimit) return nullptr;
    if (text.kind == DetailTileText::Kind::empty) {
        TileImage ground = makeTileImage(CAIRO_FORMAT_RGB24, width, height);
        if (!ground) return nullptr;
        cairo_t* cr = cairo_create(ground.get());
        fillTileOpaque(cr, darkGround, width, height);
        cairo_destroy(cr);
        cairo_surface_flush(ground.get());
        return ground;
    }
    const uint32_t bg = tileRenderer.orbPalette(text.agent).bg;
    const std::optional<SessionActivity> activity = characterActivity(appearance, text);
    TileImage backdrop;
    if (!activity && orb) backdrop = orbBackdrop(orb, bg, width, height);

    TileImage tile = makeTileImage(CAIRO_FORMAT_RGB24, width, height);
    if (!tile) return nullptr;
    cairo_t* cr = cairo_create(tile.get());
    if (backdrop) paintStretched(cr, backdrop, 0, 0, width, height, CAIRO_FILTER_BILINEAR);
    else fillTileOpaque(cr, darkGround, width, height);

    if (activity) {
        const Appearance& own = tileRenderer.appearance();
        KeypadTheme theme = own.keypadThemeFor(text.agent);
        std::optional<SessionActivity> act = tileRenderer.characterActivity(text);
        std::optional<CharacterRamp> ramp;
        if (theme != KeypadTheme::frosted && act) ramp = characterRamp(tileRenderer.orbPalette(text.agent), *act);
        if (ramp) {
            std::vector<RectF> rects;
            if (!own.textHidden) {
                rects = tileRenderer.lineBands(text, width, height, DetailTileRenderer::Look::phone);
                if (auto mark = tileRenderer.markRect(text, width, height, DetailTileRenderer::Look::phone))
                    rects.push_back(*mark);
            }
            std::optional<double> phase;
            if (clock) phase = clock->phaseSeconds;
            CharacterRenderer::shared().drawTile(toString(theme), *act, *ramp, cr, width, height, rects, time,
                                                 text.uid, phase);
        }
    }

    if (!appearance.textHidden) {
        TextLayerCacheKey key{identityText(text), width, height, appearance, tileRenderer.typeface(),
                              tileRenderer.fontGeneration()};
        TileImage layer;
        if (auto* cached = textLayerCache_.get(key)) {
            layer = *cached;
        } else {
            auto update = tileRenderer.textLayer(text, width, height, DetailTileRenderer::Look::phone);
            TileImage copy = makeTileImage(CAIRO_FORMAT_ARGB32, width, height);
            if (copy) {
                if (update && update->image) {
                    cairo_t* lc = cairo_create(copy.get());
                    cairo_set_source_surface(lc, update->image.get(), 0, 0);
                    cairo_paint(lc);
                    cairo_destroy(lc);
                    cairo_surface_flush(copy.get());
                }
                textLayerCache_.set(key, copy);
                layer = copy;
            } else if (update) {
                layer = update->image;
            }
        }
        if (layer) {
            cairo_set_source_surface(cr, layer.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(tile.get());
    return tile;
}

}  // namespace vazadar
