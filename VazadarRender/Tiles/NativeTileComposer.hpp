#pragma once
// Composes the phone pad settings preview's tiles in three layers: a blurred orb backdrop (or
// the dark ground), the session's character under a character theme, and the text layer.
// Text layers are cached by text, size, appearance, typeface and font generation, least
// recently used first out. Used from one queue.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"
#include "VazadarRender/Tiles/TileLRU.hpp"

namespace vazadar {

class NativeTileComposer {
public:
    struct TextLayerCacheKey {
        std::string text;
        int width = 0, height = 0;
        Appearance appearance;
        std::optional<TypefacePreset> typeface;
        int64_t fontGeneration = 0;
        bool operator==(const TextLayerCacheKey&) const = default;
    };
    struct KeyHash {
        size_t operator()(const TextLayerCacheKey& k) const;
    };

    // Eight preview tiles with a few timer values each.
    static constexpr size_t cacheCapacity = 64;
    static constexpr uint32_t darkGround = 0x141210;  // (20, 18, 16)

    NativeTileComposer() = default;

    // The tile at width x height (RGB24), or nothing for a size below 1 or beyond the image limit.
    TileImage render(const DetailTileText& text, const TileImage& orb, int width, int height,
                     DetailTileRenderer& tileRenderer, const Appearance& appearance, double time,
                     std::optional<DemoLoopClock> clock);

    // The activity whose character the tile shows, or none when it shows an orb.
    static std::optional<SessionActivity> characterActivity(const Appearance& appearance, const DetailTileText& text);

    // Kind, title, agent, provider, state, activity, tool, timer, lines and isRemote, joined by "|".
    static std::string identityText(const DetailTileText& text);

    // Lifts near-black pixels of a Cairo ARGB32/RGB24 plane (bytes B, G, R, X) so a blurred
    // backdrop never shows a dead black floor: R and G gain up to 9, B up to 8.
    static void liftDarkFloor(unsigned char* pixels, int stride, int width, int height);

    size_t cacheCount() const { return textLayerCache_.size(); }

private:
    TileImage orbBackdrop(const TileImage& orb, uint32_t bg, int width, int height);

    TileLRU<TextLayerCacheKey, TileImage, KeyHash> textLayerCache_{cacheCapacity};
};

}  // namespace vazadar
