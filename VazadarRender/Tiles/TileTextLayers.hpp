#pragma once
// The text layer cache of a tile renderer: one transparent layer per text, size, look and
// palette, least recently used first out, reused while nothing that shapes it changes; a new
// timer on the status row repaints only that row. Y down.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"
#include "VazadarRender/Tiles/TileLRU.hpp"
#include "VazadarRender/Tiles/TileTextLayout.hpp"

namespace vazadar {

class DetailTileRenderer;

class TileTextLayers {
public:
    using Look = TileLook;

    struct TextStaticKey {
        DetailTileText text;  // the timer cleared unless it stays in the key (wide tiles)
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
        TileTextLayout::TextLayout layout;
        std::vector<RectF> reach;
        std::string timer;
        TileImage image;
    };

    struct TextLayerUpdate {
        TileImage image;
        std::optional<std::string> previousTimer;
        std::optional<RectF> band;  // full width, y down
    };

    static constexpr size_t capacity = 40;

    explicit TileTextLayers(DetailTileRenderer& renderer) : renderer_(renderer) {}

    TextStaticKey textKey(const DetailTileText& text, int width, int height, Look look) const;
    // The caller has checked the font generation.
    std::optional<TextLayerUpdate> textLayer(const DetailTileText& text, int width, int height, Look look);
    std::optional<TextLayerUpdate> redrawTimerRow(TextEntry& entry, const DetailTileText& text,
                                                  const TileTextLayout::TextStyle& style, int width, int height);
    std::vector<RectF> lineBands(const DetailTileText& text, int width, int height, Look look);
    std::optional<RectF> markRect(const DetailTileText& text, int width, int height, Look look);
    std::optional<std::vector<RectF>> steadyClipRects(const DetailTileText& text, int width, int height, Look look);

    void removeAllItems() { texts_.removeAllItems(); }
    size_t count() const { return texts_.size(); }
    bool contains(const TextStaticKey& key) const { return texts_.contains(key); }
    int64_t textLayouts() const { return textLayouts_; }
    int64_t timerRowRedraws() const { return timerRowRedraws_; }

private:
    TextEntry* entryFor(const DetailTileText& text, int width, int height, Look look);

    DetailTileRenderer& renderer_;
    TileLRU<TextStaticKey, std::shared_ptr<TextEntry>, TextStaticKeyHash> texts_{capacity};
    int64_t textLayouts_ = 0;
    int64_t timerRowRedraws_ = 0;
};

}  // namespace vazadar
