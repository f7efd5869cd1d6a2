#pragma once
// Draws one detail tile: an orb backdrop or animated character, the title, the status row with
// its timer, body lines around the agent mark and an exit line, in the phone or keypad look.
// Text layers are cached; a ticking timer repaints only its row. One thread at a time.
// The canvas is y down throughout: every point and rectangle here is measured from the top.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Orb/Ramp.hpp"
#include "VazadarRender/Text/Font.hpp"
#include "VazadarRender/Text/TextLine.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"
#include "VazadarRender/Tiles/TileBackdrop.hpp"
#include "VazadarRender/Tiles/TileTextLayers.hpp"
#include "VazadarRender/Tiles/TileTextLayout.hpp"
#include "VazadarRender/Tiles/TileTravelDecoration.hpp"

namespace vazadar {

class DetailTileRenderer {
public:
    using Look = TileLook;
    using Picture = TilePicture;

    struct FontKey {
        double size = 0, weight = 0;
        bool mono = false;
        bool operator==(const FontKey&) const = default;
    };
    struct FontKeyHash {
        size_t operator()(const FontKey& k) const;
    };

    using Metrics = TileTextLayout::Metrics;
    using TextStyle = TileTextLayout::TextStyle;
    using TextOp = TileTextLayout::TextOp;
    using TextLayout = TileTextLayout::TextLayout;
    using StatusRow = TileTextLayout::StatusRow;
    using ExitSize = TileTextLayout::ExitSize;
    using TextStaticKey = TileTextLayers::TextStaticKey;
    using TextEntry = TileTextLayers::TextEntry;
    using TextLayerUpdate = TileTextLayers::TextLayerUpdate;
    using Shade = TileBackdrop::Shade;
    using ShadeKey = TileBackdrop::ShadeKey;
    using BackdropKey = TileBackdrop::BackdropKey;
    using Backdrop = TileBackdrop::Pair;

    static constexpr size_t textCapacity = TileTextLayers::capacity;
    static constexpr size_t fontCapacity = 64;
    static constexpr size_t paletteCapacity = 32;

    explicit DetailTileRenderer(std::optional<std::filesystem::path> fontDirectory = std::nullopt,
                                std::function<int64_t()> fontRegistrationVersion = [] { return int64_t{0}; });

    // Settings.
    const std::optional<TypefacePreset>& typeface() const { return typeface_; }
    void setTypeface(std::optional<TypefacePreset> typeface);
    const Appearance& appearance() const { return appearance_; }
    void setAppearance(const Appearance& appearance);
    int64_t iconsVersion() const { return iconsVersion_; }
    // The font registration generation as the owner reports it now.
    int64_t fontGeneration() const { return fontRegistrationVersion_(); }

    // The tile at width x height pixels (RGB24), or nothing for a size below 1 or beyond the
    // image limit.
    TileImage render(const DetailTileText& text, const std::optional<Picture>& picture, int width, int height,
                     const TileTravelDecoration& decoration, Look look, std::optional<DemoLoopClock> clock,
                     double time);
    // Composites only the text layers of a tile into a caller's context, as render does.
    void drawText(const DetailTileText& text, const TileTravelDecoration& travel, int width, int height, cairo_t* cr,
                  Look look);

    // Queries.
    const OrbPalette& orbPalette(const std::optional<AgentKind>& agent);
    static RGBAColor color(uint32_t hex, double alpha) { return RGBAColor::fromRGB(hex, alpha); }
    std::optional<SessionActivity> characterActivity(const DetailTileText& text);
    std::optional<KeyGlyph::Mark> picture(const DetailTileText& text) const;
    std::optional<std::string> pictureKey(const DetailTileText& text) const;

    // Views of the cached text layer.
    std::optional<TextLayerUpdate> textLayer(const DetailTileText& text, int width, int height, Look look);
    TileImage textImage(const DetailTileText& text, int width, int height, Look look);
    std::vector<RectF> lineBands(const DetailTileText& text, int width, int height, Look look);
    std::optional<RectF> markRect(const DetailTileText& text, int width, int height, Look look);
    std::optional<std::vector<RectF>> steadyClipRects(const DetailTileText& text, int width, int height, Look look);

    // Fonts.
    static FontRef makeFont(bool mono, std::optional<TypefacePreset> typeface, double size, double weight);
    FontRef font(bool mono, double size, double weight);

    // Size rules.
    static bool isWide(int width, int height) { return int64_t(width) * 10 >= int64_t(height) * 24; }
    static bool showsTimerInline(const DetailTileText& text, int width, int height) {
        return !text.focusHeader && isWide(width, height);
    }
    static std::pair<double, double> phoneTextSizes(int width, int height);
    static PointF orbCentre(int width, int height) { return TileBackdrop::orbCentre(width, height); }
    static double orbRadius(int width, int height) { return TileBackdrop::orbRadius(width, height); }

    // Text layout.
    TextStyle textStyle(const DetailTileText& text, int width, int height, Look look) {
        return layout_.textStyle(text, width, height, look);
    }
    TextLayout layout(const DetailTileText& text, const TextStyle& style, int width, int height) {
        return layout_.layout(text, style, width, height);
    }
    StatusRow statusRow(const DetailTileText& text, std::vector<std::string>& lines, const TextStyle& style,
                        std::vector<TextOp>& ops, double top) {
        return layout_.statusRow(text, lines, style, ops, top);
    }
    static void draw(const std::vector<TextOp>& ops, Canvas& canvas) { TileTextLayout::draw(ops, canvas); }
    static TextLineRef truncatedLine(const TextLineRef& line, double width) {
        return TileTextLayout::truncatedLine(line, width);
    }

    // Text layer cache.
    TextStaticKey textKey(const DetailTileText& text, int width, int height, Look look) const {
        return layers_.textKey(text, width, height, look);
    }
    std::optional<TextLayerUpdate> redrawTimerRow(TextEntry& entry, const DetailTileText& text,
                                                  const TextStyle& style, int width, int height) {
        return layers_.redrawTimerRow(entry, text, style, width, height);
    }

    // Backdrop and shades (tile units, y down).
    std::optional<Backdrop> backdrop(const std::optional<Picture>& picture, const OrbPalette& palette, int width,
                                     int height, const std::vector<TileTravelDecoration::Orb>& orbs, bool resident,
                                     bool keypad) {
        return backdrop_.backdrop(picture, palette, width, height, orbs, resident, keypad);
    }
    TileImage shade(Shade kind, const OrbPalette& palette, int width, int height, const TileImage& like) {
        return backdrop_.shade(kind, palette, width, height, like);
    }
    static TileImage orbMask() { return TileBackdrop::orbMask(); }

    // Diagnostics.
    int64_t textLayouts() const { return layers_.textLayouts(); }
    int64_t timerRowRedraws() const { return layers_.timerRowRedraws(); }
    ExitSize lastExitSize() const { return layout_.lastExitSize(); }
    size_t textCount() const { return layers_.count(); }
    bool hasTextEntry(const TextStaticKey& key) const { return layers_.contains(key); }
    size_t fontCount() const { return fonts_.size(); }
    size_t backdropCount() const { return backdrop_.backdropCount(); }
    size_t shadeCount() const { return backdrop_.shadeCount(); }
    size_t paletteCount() const { return paletteCache_.size(); }

private:
    std::shared_ptr<const OrbPalette> sharedPalette(const std::optional<AgentKind>& agent);
    void checkFontGeneration();
    void drawCharacter(const DetailTileText& text, SessionActivity activity, const OrbPalette& palette,
                       const TileTravelDecoration& decoration, cairo_t* cr, int width, int height, Look look,
                       std::optional<DemoLoopClock> clock, double time);
    bool paintBackdrop(const std::optional<Picture>& picture, const OrbPalette& palette, int width, int height,
                       const TileTravelDecoration& decoration, bool keypad, cairo_t* cr);
    void compositeText(const DetailTileText& text, const TileTravelDecoration& decoration, int width, int height,
                       cairo_t* cr, Look look);

    std::optional<TypefacePreset> typeface_;
    std::function<int64_t()> fontRegistrationVersion_;
    TileTextLayout layout_{*this};
    TileTextLayers layers_{*this};
    std::unordered_map<FontKey, FontRef, FontKeyHash> fonts_;
    int64_t fontFiles_ = 0;
    TileBackdrop backdrop_;
    std::vector<std::pair<AdapterPaletteSpec, std::shared_ptr<const OrbPalette>>> paletteCache_;
    Appearance appearance_;
    std::unordered_map<AgentKind, KeyGlyph::Mark> providerIcons_;
    int64_t iconsVersion_ = 0;
};

}  // namespace vazadar
