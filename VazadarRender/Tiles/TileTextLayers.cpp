#include "VazadarRender/Tiles/TileTextLayers.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VazadarRender/Tiles/DetailTileRenderer.hpp"

namespace vazadar {

namespace {

struct LayerContext {
    TileImage image;
    cairo_t* cr = nullptr;
    std::unique_ptr<Canvas> canvas;
    ~LayerContext() {
        canvas.reset();
        if (cr) cairo_destroy(cr);
    }
};

// A transparent layer with the text halo set, as every text layer is drawn.
std::unique_ptr<LayerContext> makeLayer(int width, int height, const TileTextLayout::TextStyle& style) {
    auto layer = std::make_unique<LayerContext>();
    layer->image = makeTileImage(CAIRO_FORMAT_ARGB32, width, height);
    if (!layer->image) return nullptr;
    layer->cr = cairo_create(layer->image.get());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(layer->cr, options);
    cairo_font_options_destroy(options);
    cairo_set_antialias(layer->cr, CAIRO_ANTIALIAS_DEFAULT);
    layer->canvas = std::make_unique<Canvas>(layer->cr);
    layer->canvas->setShadow(style.blur, style.halo);
    return layer;
}

bool intersects(const RectF& a, const RectF& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace

size_t TileTextLayers::TextStaticKeyHash::operator()(const TextStaticKey& k) const {
    Hasher h;
    hashInto(h, k.text);
    h.combineAll(k.timerShown, k.logo, k.spec, k.width, k.height, k.look);
    return static_cast<size_t>(h.finalize());
}

TileTextLayers::TextStaticKey TileTextLayers::textKey(const DetailTileText& text, int width, int height,
                                                     Look look) const {
    TextStaticKey key;
    key.text = text;
    if (!DetailTileRenderer::showsTimerInline(text, width, height)) key.text.timer.clear();
    key.timerShown = !text.timer.empty();
    key.logo = renderer_.pictureKey(text);
    key.spec = renderer_.appearance().paletteSpec(text.agent.value_or(AgentKind::claudeCode));
    key.width = width;
    key.height = height;
    key.look = look;
    return key;
}

std::optional<TileTextLayers::TextLayerUpdate> TileTextLayers::textLayer(const DetailTileText& text,
                                                                                int width, int height, Look look) {
    if (width < 1 || height < 1 || width > tileImageLimit || height > tileImageLimit) return std::nullopt;
    TextStaticKey key = textKey(text, width, height, look);
    std::shared_ptr<TextEntry> entry;
    if (auto* found = texts_.get(key)) entry = *found;
    if (entry && entry->timer == text.timer) return TextLayerUpdate{entry->image, std::nullopt, std::nullopt};
    ++textLayouts_;
    TileTextLayout::TextStyle style = renderer_.textStyle(text, width, height, look);
    if (entry && entry->layout.hasRow() && !entry->layout.moved) {
        if (auto update = redrawTimerRow(*entry, text, style, width, height)) {
            ++timerRowRedraws_;
            return update;
        }
    }
    TileTextLayout::TextLayout laid = renderer_.layout(text, style, width, height);
    auto layer = makeLayer(width, height, style);
    if (!layer) return std::nullopt;
    TileTextLayout::draw(laid.ops, *layer->canvas);
    cairo_surface_flush(layer->image.get());
    auto stored = std::make_shared<TextEntry>();
    stored->reach = TileTextLayout::reachOf(laid.ops, style.blur);
    stored->layout = std::move(laid);
    stored->timer = text.timer;
    stored->image = layer->image;
    texts_.set(key, stored);
    return TextLayerUpdate{stored->image, std::nullopt, std::nullopt};
}

std::optional<TileTextLayers::TextLayerUpdate> TileTextLayers::redrawTimerRow(
    TextEntry& entry, const DetailTileText& text, const TileTextLayout::TextStyle& style, int width, int height) {
    const TileTextLayout::TextLayout& old = entry.layout;
    std::vector<TileTextLayout::TextOp> rowOps;
    std::vector<std::string> lines = text.lines;
    TileTextLayout::StatusRow row = renderer_.statusRow(text, lines, style, rowOps, old.rowTop);
    if (row.moved || row.bottom != old.next || rowOps.empty()) return std::nullopt;
    std::vector<RectF> rowReach = TileTextLayout::reachOf(rowOps, style.blur);
    std::optional<RectF> oldBand;
    for (size_t i = old.rowBegin; i < old.rowEnd && i < entry.reach.size(); ++i) {
        const RectF& r = entry.reach[i];
        if (!oldBand) {
            oldBand = r;
        } else {
            double x0 = std::min(oldBand->minX(), r.minX()), y0 = std::min(oldBand->minY(), r.minY());
            double x1 = std::max(oldBand->maxX(), r.maxX()), y1 = std::max(oldBand->maxY(), r.maxY());
            oldBand = RectF{x0, y0, x1 - x0, y1 - y0};
        }
    }
    if (!oldBand) return std::nullopt;
    const double y0 = std::max(std::floor(oldBand->minY()), 0.0);
    const double y1 = std::min(std::ceil(oldBand->maxY()), double(height));
    if (y0 >= y1) return std::nullopt;
    if (rowOps.size() != old.rowEnd - old.rowBegin) return std::nullopt;
    std::vector<TileTextLayout::TextOp> ops = old.ops;
    std::vector<RectF> reach = entry.reach;
    std::copy(rowOps.begin(), rowOps.end(), ops.begin() + static_cast<std::ptrdiff_t>(old.rowBegin));
    std::copy(rowReach.begin(), rowReach.end(), reach.begin() + static_cast<std::ptrdiff_t>(old.rowBegin));

    auto layer = makeLayer(width, height, style);
    if (!layer || !entry.image) return std::nullopt;
    cairo_surface_t* from = entry.image.get();
    cairo_surface_t* to = layer->image.get();
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    int stride = cairo_image_surface_get_stride(to);
    if (cairo_image_surface_get_stride(from) != stride || cairo_image_surface_get_height(from) < height)
        return std::nullopt;
    std::memcpy(cairo_image_surface_get_data(to), cairo_image_surface_get_data(from),
                static_cast<size_t>(stride) * static_cast<size_t>(height));
    cairo_surface_mark_dirty(to);
    RectF band{0, y0, double(width), y1 - y0};
    cairo_t* cr = layer->cr;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, band.x, band.y, band.width, band.height);
    cairo_fill(cr);
    cairo_restore(cr);
    layer->canvas->save();
    layer->canvas->clip(band);
    std::vector<TileTextLayout::TextOp> touching;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (intersects(reach[i], band)) touching.push_back(ops[i]);
    }
    TileTextLayout::draw(touching, *layer->canvas);
    layer->canvas->restore();
    cairo_surface_flush(to);

    std::string previous = entry.timer;
    auto stored = std::make_shared<TextEntry>();
    stored->layout = old;
    stored->layout.ops = std::move(ops);
    stored->reach = std::move(reach);
    stored->timer = text.timer;
    stored->image = layer->image;
    texts_.set(textKey(text, width, height, style.look), stored);
    return TextLayerUpdate{stored->image, previous, band};
}

TileTextLayers::TextEntry* TileTextLayers::entryFor(const DetailTileText& text, int width, int height,
                                                   Look look) {
    auto* found = texts_.get(textKey(text, width, height, look));
    return found ? found->get() : nullptr;
}

std::vector<RectF> TileTextLayers::lineBands(const DetailTileText& text, int width, int height, Look look) {
    if (text.kind == DetailTileText::Kind::empty) return {};
    renderer_.textLayer(text, width, height, look);
    TextEntry* entry = entryFor(text, width, height, look);
    if (!entry) return {};
    const double pad = renderer_.textStyle(text, width, height, look).m.pad;
    std::vector<RectF> bands;
    for (const auto& op : entry->layout.ops) {
        if (op.kind != TileTextLayout::TextOp::Kind::line) continue;
        bands.push_back({pad, op.point.y - op.line->ascent(), width - 2 * pad, op.line->ascent() + op.line->descent()});
    }
    return bands;
}

std::optional<RectF> TileTextLayers::markRect(const DetailTileText& text, int width, int height, Look look) {
    if (text.kind == DetailTileText::Kind::empty) return std::nullopt;
    renderer_.textLayer(text, width, height, look);
    TextEntry* entry = entryFor(text, width, height, look);
    if (!entry) return std::nullopt;
    return entry->layout.markRect;
}

std::optional<std::vector<RectF>> TileTextLayers::steadyClipRects(const DetailTileText& text, int width,
                                                                      int height, Look look) {
    if (width < 1 || height < 1) return std::nullopt;
    TextEntry* entry = entryFor(text, width, height, look);
    if (!entry || !(entry->layout.titleBottom > 0)) return std::nullopt;
    const double t = std::min(std::ceil(entry->layout.titleBottom), double(height));
    RectF title{0, 0, double(width), t};
    std::vector<RectF> out{title};
    if (auto reach = entry->layout.markReach) {
        double x0 = std::max(reach->minX(), 0.0), y0 = std::max(reach->minY(), 0.0);
        double x1 = std::min(reach->maxX(), double(width)), y1 = std::min(reach->maxY(), double(height));
        RectF inside{x0, y0, x1 - x0, y1 - y0};
        bool empty = !(x1 > x0) || !(y1 > y0);
        bool touches = !empty && inside.minY() <= title.maxY();
        if (!empty && !touches) out.push_back(inside);
    }
    return out;
}

}  // namespace vazadar
