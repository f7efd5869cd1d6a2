#pragma once
// Detail tiles that follow their sessions: an orb carried across the surface in 0.8 s when a
// session changes keys, texts fading in and out on arrival and departure, and per key the text
// on show, held back for 1.5 s against non-urgent changes and cross-faded over 0.6 s.
// One object per surface, driven from one queue. Times are seconds on the frame clock.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Keys/Travel.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"
#include "VazadarRender/Tiles/TileTravelDecoration.hpp"

namespace vazadar {

struct TileSurfaceGrid {
    std::vector<RectF> frames;  // one tile rectangle per key index
    bool operator==(const TileSurfaceGrid&) const = default;
};

class TileTravels {
public:
    static constexpr double flight = 0.8;
    static constexpr double continuityGap = 0.5;
    static constexpr double hold = 1.5;
    static constexpr double crossFadeLength = 0.6;
    static constexpr size_t travellingKeys = 8;

    struct Travel {
        std::string uid;
        TravelKind kind = TravelKind::move;
        PointF from;
        int64_t fromKey = 0;
        int64_t toKey = 0;
        double t0 = 0;
        TileImage orb;                      // moves only
        std::optional<DetailTileText> text; // what fromKey showed; none for arrivals

        // Where the travelling tile's origin is at a time: moves ease towards the destination.
        PointF position(double now, const TileSurfaceGrid& grid) const;
    };

    struct Shown {
        std::string uid;
        DetailTileText text;
        double at = 0;
        bool held = false;
        std::optional<DetailTileText> from;
        double t0 = -std::numeric_limits<double>::infinity();
    };

    struct CrossFade {
        double opacity = 1;
        std::vector<TileTravelDecoration::Outgoing> outgoing;
        bool steady = false;
    };

    using Outset = std::function<double(TileSize)>;

    // Takes this update's layout, texts and orb images; returns the texts to draw.
    std::vector<DetailTileText> advance(const PadLayout& layout, const std::vector<DetailTileText>& texts,
                                        const std::map<int64_t, TileImage>& orbs, const TileSurfaceGrid& grid,
                                        double clock);
    // The orb images with the travelling orbs put on their destination keys.
    std::map<int64_t, TileImage> settled(std::map<int64_t, TileImage> orbs) const;
    // What travels and cross-fades add to a key's tile; neutral for a key outside the grid.
    TileTravelDecoration decoration(int64_t key, const TileSurfaceGrid& grid, const Outset& outset, double now) const;

    // The session uid on each of the first eight keys (the lowest key wins).
    static std::map<std::string, int64_t> keyOf(const PadLayout& layout);
    // The identity of the view travels run in: grid and subagents pages only.
    static std::optional<std::string> view(const PadMode& mode);

    std::vector<DetailTileText> composeShown(const std::vector<KeyContent>& keys,
                                             const std::vector<DetailTileText>& texts,
                                             const std::map<std::string, int64_t>& keyIndexByUID, bool continuous,
                                             double now);
    CrossFade crossFade(int64_t key, double now) const;

    const std::vector<Travel>& travels() const { return travels_; }
    const std::map<std::string, int64_t>& lastKeyOf() const { return lastKeyOf_; }
    const std::optional<std::string>& lastView() const { return lastView_; }
    double lastClock() const { return lastClock_; }
    const std::vector<DetailTileText>& lastTexts() const { return lastTexts_; }
    const std::map<std::string, TileImage>& settledOrbs() const { return settledOrbs_; }
    const std::map<int64_t, Shown>& shown() const { return shown_; }

private:
    void startTravel(const std::string& uid, TravelKind kind, int64_t fromKey, int64_t toKey,
                     const TileSurfaceGrid& grid, double now);

    std::vector<Travel> travels_;
    std::map<std::string, int64_t> lastKeyOf_;
    std::optional<std::string> lastView_;
    double lastClock_ = -std::numeric_limits<double>::infinity();
    std::vector<DetailTileText> lastTexts_;
    std::map<std::string, TileImage> settledOrbs_;
    std::map<int64_t, Shown> shown_;
};

}  // namespace vazadar
