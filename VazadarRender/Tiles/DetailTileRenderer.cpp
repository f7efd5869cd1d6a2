#include "VazadarRender/Tiles/DetailTileRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"
#include "VazadarRender/Tiles/TileBlur.hpp"

namespace vazadar {

size_t DetailTileRenderer::FontKeyHash::operator()(const FontKey& k) const {
    Hasher h;
    h.combineAll(k.size, k.weight, k.mono);
    return static_cast<size_t>(h.finalize());
}

DetailTileRenderer::DetailTileRenderer(std::optional<std::filesystem::path> fontDirectory,
                                       std::function<int64_t()> fontRegistrationVersion)
    : fontRegistrationVersion_(std::move(fontRegistrationVersion)), appearance_(Appearance::standard()) {
    if (!fontRegistrationVersion_) fontRegistrationVersion_ = [] { return int64_t{0}; };
    FontSet::registerFonts(fontDirectory);
    fontFiles_ = fontRegistrationVersion_();
}

void DetailTileRenderer::setTypeface(std::optional<TypefacePreset> typeface) {
    if (typeface == typeface_) return;
    typeface_ = typeface;
    fonts_.clear();
    layers_.removeAllItems();
}

void DetailTileRenderer::setAppearance(const Appearance& appearance) {
    Appearance old = std::move(appearance_);
    appearance_ = appearance;
    if (old.providerIconPNGs != appearance_.providerIconPNGs) {
        providerIcons_ = KeyGlyph::icons(appearance_.providerIconPNGs);
        ++iconsVersion_;
    }
    if (!(old == appearance_)) layers_.removeAllItems();
}

void DetailTileRenderer::checkFontGeneration() {
    int64_t now = fontRegistrationVersion_();
    if (now == fontFiles_) return;
    fontFiles_ = now;
    fonts_.clear();
    layers_.removeAllItems();
}

const OrbPalette& DetailTileRenderer::orbPalette(const std::optional<AgentKind>& agent) {
    return *sharedPalette(agent);
}

std::shared_ptr<const OrbPalette> DetailTileRenderer::sharedPalette(const std::optional<AgentKind>& agent) {
    AdapterPaletteSpec spec = appearance_.paletteSpec(agent.value_or(AgentKind::claudeCode));
    for (size_t i = 0; i < paletteCache_.size(); ++i) {
        if (paletteCache_[i].first == spec) {
            // Most recent first, so the oldest is the one dropped at capacity.
            if (i != 0) std::rotate(paletteCache_.begin(), paletteCache_.begin() + i, paletteCache_.begin() + i + 1);
            return paletteCache_.front().second;
        }
    }
    if (paletteCache_.size() >= paletteCapacity) paletteCache_.pop_back();
    paletteCache_.insert(paletteCache_.begin(),
                         {spec, std::make_shared<const OrbPalette>(OrbPalette::forSpec(spec))});
    return paletteCache_.front().second;
}

std::optional<SessionActivity> DetailTileRenderer::characterActivity(const DetailTileText& text) {
    KeypadTheme theme = appearance_.keypadThemeFor(text.agent);
    if (theme == KeypadTheme::frosted) return std::nullopt;
    if (text.kind != DetailTileText::Kind::session || text.activity == SessionActivity::empty) return std::nullopt;
    if (!CharacterRenderer::shared().hasCharacter(toString(theme))) return std::nullopt;
    return text.activity;
}

std::optional<KeyGlyph::Mark> DetailTileRenderer::picture(const DetailTileText& text) const {
    if (text.kind != DetailTileText::Kind::session && text.kind != DetailTileText::Kind::other) return std::nullopt;
    if (!text.agent || !appearance_.keyGlyphs) return std::nullopt;
    if (appearance_.providerAppIcons) {
        if (auto it = providerIcons_.find(*text.agent); it != providerIcons_.end()) return it->second;
    }
    return KeyGlyph::Mark::monogram(KeyGlyph::monogram(*text.agent));
}

std::optional<std::string> DetailTileRenderer::pictureKey(const DetailTileText& text) const {
    auto mark = picture(text);
    if (!mark) return std::nullopt;
    if (mark->isIcon()) return "i" + std::to_string(iconsVersion_) + ":" + (text.agent ? text.agent->rawValue : "");
    return "m:" + *mark->monogramText();
}

FontRef DetailTileRenderer::makeFont(bool mono, std::optional<TypefacePreset> typeface, double size, double weight) {
    if (typeface) return presetOrSystemFont(*typeface, mono, size, weight);
    FontRef font = mono ? FontSet::googleSansCode(size, weight) : FontSet::googleSansFlex(size, weight);
    if (font->loadedFamily().rfind("Google Sans", 0) != 0) return FontSet::systemFont(mono, size, weight);
    return font;
}

FontRef DetailTileRenderer::font(bool mono, double size, double weight) {
    FontKey key{size, weight, mono};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    FontRef made = makeFont(mono, typeface_, size, weight);
    if (fonts_.size() > fontCapacity - 1) fonts_.clear();
    fonts_.emplace(key, made);
    return made;
}

std::pair<double, double> DetailTileRenderer::phoneTextSizes(int width, int height) {
    double s = std::min(width / 342.0, height / 254.0);
    return {24 * s, 44 * s};
}

namespace {

void drawImage(cairo_t* cr, const TileImage& image, int width, int height, double alpha) {
    if (!image) return;
    cairo_save(cr);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    if (alpha < 1) cairo_paint_with_alpha(cr, alpha);
    else cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

bool DetailTileRenderer::paintBackdrop(const std::optional<Picture>& picture, const OrbPalette& palette, int width,
                                       int height, const TileTravelDecoration& decoration, bool keypad, cairo_t* cr) {
    auto pair = backdrop(picture, palette, width, height, decoration.orbs, decoration.resident, keypad);
    if (!pair) return false;
    if (!tentBlur7x5(pair->backdrop, pair->blurTarget)) return false;
    return scaleUp(pair->blurTarget, cr, width, height);
}

TileImage DetailTileRenderer::render(const DetailTileText& text, const std::optional<Picture>& picture, int width,
                                     int height, const TileTravelDecoration& decoration, Look look,
                                     std::optional<DemoLoopClock> clock, double time) {
    if (width < 1 || height < 1) return nullptr;
    TileImage tile = makeTileImage(CAIRO_FORMAT_RGB24, width, height);
    if (!tile) return nullptr;
    std::shared_ptr<const OrbPalette> held = sharedPalette(text.agent);
    const OrbPalette& palette = *held;
    std::optional<SessionActivity> activity = characterActivity(text);
    cairo_t* cr = cairo_create(tile.get());
    bool keypad = look == Look::keypad;
    if (!activity) {
        bool flat = keypad && !picture && decoration.orbs.empty();
        if (flat || !paintBackdrop(picture, palette, width, height, decoration, keypad, cr))
            fillTileOpaque(cr, palette.bg, width, height);
    } else {
        bool washed = picture && picture->kind == Picture::Kind::key &&
                      paintBackdrop(picture, palette, width, height, decoration, keypad, cr);
        if (!washed) fillTileOpaque(cr, palette.bg, width, height);
        drawCharacter(text, *activity, palette, decoration, cr, width, height, look, clock, time);
    }
    compositeText(text, decoration, width, height, cr, look);
    cairo_destroy(cr);
    cairo_surface_flush(tile.get());
    return tile;
}

void DetailTileRenderer::drawCharacter(const DetailTileText& text, SessionActivity activity,
                                       const OrbPalette& palette, const TileTravelDecoration& decoration, cairo_t* cr,
                                       int width, int height, Look look, std::optional<DemoLoopClock> clock,
                                       double time) {
    KeypadTheme theme = appearance_.keypadThemeFor(text.agent);
    if (theme == KeypadTheme::frosted) return;
    auto ramp = characterRamp(palette, activity);
    if (!ramp) return;
    std::vector<RectF> keepOut;
    if (!appearance_.textHidden) {
        keepOut = lineBands(text, width, height, look);
        if (auto mark = markRect(text, width, height, look)) keepOut.push_back(*mark);
        for (const auto& out : decoration.outgoing) {
            if (out.text.kind == DetailTileText::Kind::empty) continue;
            for (const auto& band : lineBands(out.text, width, height, look)) keepOut.push_back(band);
            if (auto mark = markRect(out.text, width, height, look)) keepOut.push_back(*mark);
        }
    }
    std::optional<double> phase;
    if (clock) phase = clock->phaseSeconds;
    CharacterRenderer::shared().drawTile(toString(theme), activity, *ramp, cr, width, height, keepOut, time, text.uid,
                                         phase);
}

void DetailTileRenderer::compositeText(const DetailTileText& text, const TileTravelDecoration& decoration, int width,
                                       int height, cairo_t* cr, Look look) {
    bool shows = text.kind != DetailTileText::Kind::empty;
    if (decoration.steady && shows) {
        TileImage image = textImage(text, width, height, look);
        auto rects = steadyClipRects(text, width, height, look);
        if (image && rects) {
            cairo_save(cr);
            for (const auto& r : *rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_clip(cr);
            drawImage(cr, image, width, height, 1);
            cairo_restore(cr);
            cairo_save(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, 0, 0, width, height);
            for (const auto& r : *rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_clip(cr);
            for (const auto& out : decoration.outgoing) {
                if (out.text.kind == DetailTileText::Kind::empty) continue;
                drawImage(cr, textImage(out.text, width, height, look), width, height, out.alpha);
            }
            if (decoration.textAlpha > 0.001) drawImage(cr, image, width, height, decoration.textAlpha);
            cairo_restore(cr);
            return;
        }
    }
    for (const auto& out : decoration.outgoing) {
        if (out.text.kind == DetailTileText::Kind::empty) continue;
        drawImage(cr, textImage(out.text, width, height, look), width, height, out.alpha);
    }
    if (shows && decoration.textAlpha > 0.001)
        drawImage(cr, textImage(text, width, height, look), width, height, decoration.textAlpha);
}

std::optional<DetailTileRenderer::TextLayerUpdate> DetailTileRenderer::textLayer(const DetailTileText& text,
                                                                                int width, int height, Look look) {
    checkFontGeneration();
    return layers_.textLayer(text, width, height, look);
}

TileImage DetailTileRenderer::textImage(const DetailTileText& text, int width, int height, Look look) {
    auto update = textLayer(text, width, height, look);
    return update ? update->image : nullptr;
}

std::vector<RectF> DetailTileRenderer::lineBands(const DetailTileText& text, int width, int height, Look look) {
    return layers_.lineBands(text, width, height, look);
}

std::optional<RectF> DetailTileRenderer::markRect(const DetailTileText& text, int width, int height, Look look) {
    return layers_.markRect(text, width, height, look);
}

std::optional<std::vector<RectF>> DetailTileRenderer::steadyClipRects(const DetailTileText& text, int width,
                                                                      int height, Look look) {
    return layers_.steadyClipRects(text, width, height, look);
}

void DetailTileRenderer::drawText(const DetailTileText& text, const TileTravelDecoration& travel, int width,
                                  int height, cairo_t* cr, Look look) {
    if (cr == nullptr || width < 1 || height < 1) return;
    compositeText(text, travel, width, height, cr, look);
}

}  // namespace vazadar
