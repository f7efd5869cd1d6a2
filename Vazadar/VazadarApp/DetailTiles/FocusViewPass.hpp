#pragma once
// The focus view of one surface: one picture per region of its focus geometry (header with
// its wash, transcript, exit tile with the hub strip, key faces; or the split view's header,
// request card, back tile and targets), each reused while its cache key, texts and size are
// unchanged. Runs on the detail tile worker's queue with the worker's caches.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "Vazadar/VazadarApp/DetailTiles/DetailTileLast.hpp"
#include "Vazadar/VazadarApp/DetailTiles/FocusFacePainter.hpp"
#include "Vazadar/VazadarApp/DetailTiles/FocusTileRenderer.hpp"
#include "Vazadar/VazadarApp/DetailTiles/ReduceMotionReading.hpp"
#include "Vazadar/VazadarApp/DetailTiles/SplitHeaderOrb.hpp"
#include "Vazadar/VazadarApp/FrameLoop/DetailTileWorker.hpp"
#include "Vazadar/VazadarApp/Focus/FocusTranscripts.hpp"
#include "VazadarContracts/Pad/PadFocusGeometry.hpp"
#include "VazadarRender/Hub/HubStripRenderer.hpp"
#include "VazadarRender/Split/SplitFocusRenderer.hpp"

namespace vazadar {

class FocusViewPass {
public:
    using Tiles = std::map<int64_t, DetailTileLast>;

    // What the pass shares with its worker.
    struct Context {
        DetailTileRenderer& renderer;
        HubStripRenderer& hub;
        ReduceMotionReading& reduceMotion;
        std::map<std::string, Tiles>& last;
        int64_t& composites;
    };

    explicit FocusViewPass(std::function<int64_t()> fontRegistrationVersion = {});

    void setTypeface(std::optional<TypefacePreset> typeface);
    FocusTranscripts& transcripts() { return transcripts_; }
    FocusTileRenderer& focusRenderer() { return focusRenderer_; }

    // Every region drawn or reused; empty without a focus session or content.
    Tiles render(const Context& context, const DetailTileJob& job, const PadFocus& focus,
                 const PadFocusGeometry& geometry, const std::string& surface, int64_t tileWidth, int64_t tileHeight,
                 const std::optional<std::set<int64_t>>& only);

    // The picture clipped to a rounded rectangle of the radius (capped at half a side) on black.
    static TileImage roundCorners(const TileImage& picture, int64_t radius);

private:
    FocusTileRenderer focusRenderer_;
    FocusFacePainter faces_{focusRenderer_};
    SplitFocusRenderer splitRenderer_;
    SplitHeaderOrb splitOrb_;
    FocusTranscripts transcripts_;
};

}  // namespace vazadar
