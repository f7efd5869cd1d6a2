#pragma once
// The soft picture behind a tile's text, at a quarter of the tile's resolution: the orb frame
// (or the orbs travelling across) faded into the palette background, or a wash. Keeps the
// quarter-size bitmaps per tile size and the shade images per size, kind and background.
// Tile units, y down.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"
#include "VazadarRender/Tiles/TileTravelDecoration.hpp"

namespace vazadar {

class TileBackdrop {
public:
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
    struct Pair {
        TileImage backdrop;
        TileImage blurTarget;
    };

    static constexpr size_t backdropCapacity = 8;
    static constexpr size_t shadeCapacity = 16;

    // The backdrop bitmap (RGB24, a quarter of the tile each way) and its blur target.
    std::optional<Pair> backdrop(const std::optional<TilePicture>& picture, const OrbPalette& palette, int width,
                                 int height, const std::vector<TileTravelDecoration::Orb>& orbs, bool resident,
                                 bool keypad);
    // The shade of a kind for a tile size, at the pixel size of `like`.
    TileImage shade(Shade kind, const OrbPalette& palette, int width, int height, const TileImage& like);
    // A 64 x 64 A8 disc: opaque core, fading to nothing at the rim. Built once.
    static TileImage orbMask();

    // Where the orb of a 118-unit key sits on a tile: row 97, radius 56, scaled.
    static PointF orbCentre(int width, int height);
    static double orbRadius(int width, int height);

    size_t backdropCount() const { return backdropContexts_.size(); }
    size_t shadeCount() const { return shadeCache_.size(); }

private:
    std::unordered_map<BackdropKey, Pair, KeyHash> backdropContexts_;
    std::unordered_map<ShadeKey, TileImage, KeyHash> shadeCache_;
};

}  // namespace vazadar
