#pragma once
// Renders the frame loop's detail tile jobs on its own serial queue, newest job first (one job
// waits at most): the popover laid out by form factor or as a plain 3 × 3 grid, each phone
// tile layout's JPEGs, and the pane output of the laid-out popover. A tile is drawn again only
// when what it shows changed. Popover images reach the main queue; phone and pane output is
// delivered on the worker's queue.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/DetailTiles/DetailTileLast.hpp"
#include "Vazadar/VazadarApp/DetailTiles/FocusViewPass.hpp"
#include "Vazadar/VazadarApp/DetailTiles/LegacyPaneKey.hpp"
#include "Vazadar/VazadarApp/DetailTiles/ReduceMotionReading.hpp"
#include "Vazadar/VazadarApp/FrameLoop/DetailTileWorker.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PopoverPaneOutput.hpp"
#include "VazadarContracts/Pad/TileFrame.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarRender/Hub/HubStripRenderer.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "VazadarRender/Tiles/TileTravels.hpp"

namespace vazadar {

class DetailTileRenderWorker final : public DetailTileWorker {
public:
    using Images = std::map<int64_t, PadImageRef>;
    using Tiles = std::map<int64_t, DetailTileLast>;
    using JPEGTiles = std::vector<std::pair<int64_t, std::vector<uint8_t>>>;
    using PopoverCallback = std::function<void(const PadPlan&, const Images&)>;
    using PopoverLayoutCallback = std::function<void(const PadPlan&, const PopoverLayoutDescriptor&, const Images&)>;
    using PhoneCallback = std::function<void(const PadTileLayout&, const PadPlan&, const std::string& map,
                                             const JPEGTiles& tiles, uint64_t hostTimeUs)>;

    // The callbacks; set before jobs flow. The popover ones run on the main queue.
    struct Callbacks {
        PopoverCallback onPopover;
        PopoverLayoutCallback onPopoverLayout;
        PhoneCallback onPhone;
    };

    struct Counts {
        int64_t composites = 0;  // tiles drawn
        int64_t encodes = 0;     // JPEG encodings
    };

    // The queue is labelled labelPrefix + ".detail-tiles". The font version is the number of
    // font files the application registered; the reduce-motion reader defaults to the desktop's.
    DetailTileRenderWorker(std::shared_ptr<MainQueue> main, std::function<int64_t()> fontRegistrationVersion = {},
                           std::string labelPrefix = "Vazadar", std::function<bool()> reduceMotion = {});
    ~DetailTileRenderWorker() override;

    void setCallbacks(Callbacks callbacks);

    // Configuration, under the worker's lock; layouts, key sets and typeface bump the generation.
    void setPopoverLayout(std::optional<PopoverLayoutDescriptor> layout) override;
    void setPopoverSize(std::optional<PopoverSize> size) override;
    void setPhoneLayouts(std::unordered_set<PadTileLayout> layouts) override;
    void setPhoneImageKeys(ImageKeys keys) override;
    void setDesktopMobileTypeface(std::optional<TypefacePreset> typeface) override;
    void setPaneOutput(PaneCallback onPane) override;
    void setPaneEncodeOnStateChangeOnly(bool stateOnly) override;
    uint64_t generation() const override;

    std::optional<PopoverLayoutDescriptor> popoverLayout() const override;
    std::optional<PopoverSize> popoverSize() const override;
    ImageKeys phoneImageKeys() const override;
    bool needsKeyImages() const override;

    void submit(DetailTileJob job) override;

    // The laid-out popover's images for one job, drawn now on the calling thread; call it inside
    // a sync block on queue().
    Images renderPopoverImages(const DetailTileJob& job, PopoverFormFactor formFactor, uint64_t generation,
                               TileLook look, double scale);

    // The focus canvas: each region's tile scaled into its rectangle over RGB (12, 10, 9).
    static TileImage composeFocusCanvas(const PadFocusGeometry& geometry, const Tiles& tiles);

    SerialQueue& queue() { return queue_; }
    // Waits for the queue.
    Counts counts();

private:
    struct Shared;
    struct Snapshot;
    struct LayoutPass {
        std::string surface;
        std::optional<PadFocusGeometry> focus;
        Tiles tiles;
    };
    struct FocusComposite {
        std::string target;
        int64_t width = 0, height = 0;
        std::vector<PadFocusRegion> regions;
        std::vector<const void*> images;
        std::vector<uint8_t> jpeg;
    };

    static bool hasPhoneDemand(const Shared& shared);
    void drain();
    void process(const DetailTileJob& job, const Snapshot& snapshot);
    void applyLook(const Appearance& appearance);
    LayoutPass renderPopoverLayout(const DetailTileJob& job, PopoverFormFactor formFactor, uint64_t generation,
                                   TileLook look, double scale);
    Tiles renderTiles(const DetailTileJob& job, const std::string& surface, const std::array<TileFrame, 9>& frames,
                      const std::optional<std::set<int64_t>>& only, TileLook look,
                      const std::function<std::pair<int64_t, int64_t>(int64_t)>& sizeOf);
    std::optional<std::pair<int64_t, DetailTileLast>> renderHubTile(const DetailTileJob& job,
                                                                    const std::string& surface, int64_t index,
                                                                    const DetailTileText& text, int64_t width,
                                                                    int64_t height, HubStripRenderer& hub);
    void publishPane(const DetailTileJob& job, const PopoverLayoutDescriptor& layout, const LayoutPass& pass);
    void renderPhone(const DetailTileJob& job, const PadTileLayout& layout, const std::optional<PadFocus>& focus,
                     const std::optional<std::set<int64_t>>& only, const PhoneCallback& onPhone);
    Tiles renderFocusView(const DetailTileJob& job, const PadFocus& focus, const PadFocusGeometry& geometry,
                          const std::string& surface, int64_t tileWidth, int64_t tileHeight,
                          const std::optional<std::set<int64_t>>& only);
    std::optional<std::vector<uint8_t>> tileJPEG(const std::string& surface, int64_t key, DetailTileLast& entry);

    std::shared_ptr<MainQueue> main_;
    std::shared_ptr<Shared> shared_;
    SerialQueue queue_;

    // The queue's own state.
    DetailTileRenderer renderer_;
    HubStripRenderer hubRenderer_;
    HubStripRenderer panelHubRenderer_;
    std::map<std::string, Tiles> last_;
    std::optional<Appearance> lastAppearance_;
    std::optional<std::optional<TypefacePreset>> lastAppliedTypeface_;
    std::optional<FocusComposite> lastFocusComposite_;
    std::optional<LegacyPaneKey> lastLegacyPaneKey_;
    std::map<std::string, TileTravels> travels_;
    ReduceMotionReading reduceMotion_;
    Counts counts_;
    FocusViewPass focusPass_;
};

}  // namespace vazadar
