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
#include "VazadarRender/Tiles/TileLRU.hpp"
#include "VazadarRender/Tiles/TileTravelDecoration.hpp"

namespace vazadar {

class DetailTileRenderer {
public:
    enum class Look { phone, keypad };

    struct Picture {
        enum class Kind { orb, key };
        Kind kind = Kind::orb;
        TileImage image;
        static Picture orb(TileImage image) { return {Kind::orb, std::move(image)}; }
        static Picture key(TileImage image) { return {Kind::key, std::move(image)}; }
    };

    struct FontKey {
        double size = 0, weight = 0;
        bool mono = false;
        bool operator==(const FontKey&) const = default;
    };
    struct FontKeyHash {
        size_t operator()(const FontKey& k) const;
    };

    struct Metrics {
        double pad = 0, title = 0, state = 0, body = 0, lineGap = 1;
        int maxBodyLines = 0;
    };

    struct TextStyle {
        Metrics m;
        int W = 0, H = 0;
        RGBAColor textColor, accent, halo;
        double blur = 0;
        RGBAColor dim;
        FontRef name, state, body;
        RGBAColor nameColor, timerColor, bodyColor;
        FontRef timer;
        Look look = Look::phone;
    };

    struct TextOp {
        enum class Kind { line, icon, remote, monogram };
        Kind kind = Kind::line;
        TextLineRef line;  // line, monogram
        PointF point;      // line, monogram: the baseline's left end
        TileImage icon;    // icon
        RectF rect;        // icon, remote
        RGBAColor color;   // remote
    };

    struct TextLayout {
        std::vector<TextOp> ops;
        size_t rowBegin = 0, rowEnd = 0;  // the status row's operations; empty on wide tiles
        double rowTop = 0;
        double next = 0;
        bool moved = false;
        double titleBottom = 0;
        std::optional<RectF> markReach;
        std::optional<RectF> markRect;
        bool hasRow() const { return rowEnd > rowBegin; }
    };

    struct StatusRow {
        bool moved = false;
        double bottom = 0;
    };

    struct TextStaticKey {
        DetailTileText text;
        bool timerShown = false;
        std::optional<std::string> logo;
        AdapterPaletteSpec spec;
        int width = 0, height = 0;
        Look look = Look::phone;
        bool operator==(const TextStaticKey&) const = default;
    };
    struct TextStaticKeyHash {
        size_t operator()(const TextStaticKey& k) const;
    };

    struct TextEntry {
        TextLayout layout;
        std::vector<RectF> reach;
        std::string timer;
        TileImage image;
    };

    struct TextLayerUpdate {
        TileImage image;
        std::optional<std::string> previousTimer;
        std::optional<RectF> band;  // full width, y down
    };

    struct BackdropKey {
        int width = 0, height = 0;
        bool operator==(const BackdropKey&) const = default;
    };
    enum class Shade { orbFade, orbScrim, wash, orbFadeBare };
    // The background colour is part of the key: palettes differ in it.
    struct ShadeKey {
        int width = 0, height = 0;
        Shade shade = Shade::wash;
        double orbRow = 97;
        uint32_t bg = 0;
        bool operator==(const ShadeKey&) const = default;
    };
    struct KeyHash {
        size_t operator()(const BackdropKey& k) const;
        size_t operator()(const ShadeKey& k) const;
    };
    struct Backdrop {
        TileImage backdrop;
        TileImage blurTarget;
    };

    static constexpr size_t textCapacity = 40;
    static constexpr size_t fontCapacity = 64;
    static constexpr size_t backdropCapacity = 8;
    static constexpr size_t shadeCapacity = 16;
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
    static PointF orbCentre(int width, int height);
    static double orbRadius(int width, int height);

    // Text layout.
    TextStyle textStyle(const DetailTileText& text, int width, int height, Look look);
    TextLayout layout(const DetailTileText& text, const TextStyle& style, int width, int height);
    StatusRow statusRow(const DetailTileText& text, std::vector<std::string>& lines, const TextStyle& style,
                        std::vector<TextOp>& ops, double top);
    // Draws the operations; a measuring collector on the thread records line rectangles instead.
    static void draw(const std::vector<TextOp>& ops, Canvas& canvas);
    static TextLineRef truncatedLine(const TextLineRef& line, double width);

    // Text layer cache.
    TextStaticKey textKey(const DetailTileText& text, int width, int height, Look look);
    std::optional<TextLayerUpdate> redrawTimerRow(TextEntry& entry, const DetailTileText& text,
                                                  const TextStyle& style, int width, int height);

    // Backdrop and shades (tile units, y down).
    std::optional<Backdrop> backdrop(const std::optional<Picture>& picture, const OrbPalette& palette, int width,
                                     int height, const std::vector<TileTravelDecoration::Orb>& orbs, bool resident,
                                     bool keypad);
    TileImage shade(Shade kind, const OrbPalette& palette, int width, int height, const TileImage& like);
    static TileImage orbMask();

    // Diagnostics.
    int64_t textLayouts() const { return textLayouts_; }
    int64_t timerRowRedraws() const { return timerRowRedraws_; }
    struct ExitSize {
        double exit = 0, body = 0, state = 0;
    };
    ExitSize lastExitSize() const { return lastExitSize_; }
    size_t textCount() const { return texts_.size(); }
    bool hasTextEntry(const TextStaticKey& key) const { return texts_.contains(key); }
    size_t fontCount() const { return fonts_.size(); }
    size_t backdropCount() const { return backdropContexts_.size(); }
    size_t shadeCount() const { return shadeCache_.size(); }
    size_t paletteCount() const { return paletteCache_.size(); }

private:
    std::shared_ptr<const OrbPalette> sharedPalette(const std::optional<AgentKind>& agent);
    void checkFontGeneration();
    std::vector<RectF> reachOf(const std::vector<TextOp>& ops, double blur) const;
    TextEntry* entryFor(const DetailTileText& text, int width, int height, Look look);
    void drawCharacter(const DetailTileText& text, SessionActivity activity, const OrbPalette& palette,
                       const TileTravelDecoration& decoration, cairo_t* cr, int width, int height, Look look,
                       std::optional<DemoLoopClock> clock, double time);
    bool paintBackdrop(const std::optional<Picture>& picture, const OrbPalette& palette, int width, int height,
                       const TileTravelDecoration& decoration, bool keypad, cairo_t* cr);
    void compositeText(const DetailTileText& text, const TileTravelDecoration& decoration, int width, int height,
                       cairo_t* cr, Look look);

    std::optional<TypefacePreset> typeface_;
    std::function<int64_t()> fontRegistrationVersion_;
    TileLRU<TextStaticKey, std::shared_ptr<TextEntry>, TextStaticKeyHash> texts_{textCapacity};
    std::unordered_map<FontKey, FontRef, FontKeyHash> fonts_;
    int64_t fontFiles_ = 0;
    int64_t timerRowRedraws_ = 0;
    std::unordered_map<BackdropKey, Backdrop, KeyHash> backdropContexts_;
    std::unordered_map<ShadeKey, TileImage, KeyHash> shadeCache_;
    std::vector<std::pair<AdapterPaletteSpec, std::shared_ptr<const OrbPalette>>> paletteCache_;
    int64_t textLayouts_ = 0;
    ExitSize lastExitSize_;
    Appearance appearance_;
    std::unordered_map<AgentKind, KeyGlyph::Mark> providerIcons_;
    int64_t iconsVersion_ = 0;
};

}  // namespace vazadar
