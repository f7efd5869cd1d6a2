#pragma once
// The worker that renders detail tiles for panes and phone composers from the frame loop's
// frames. The loop writes its layouts, key sets, typeface and pane consumer (layouts, key sets
// and typeface bump the generation under the worker's own lock) and reads what it wants back.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PopoverPaneOutput.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Pad/PadTileLayout.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarContracts/Pad/PopoverSize.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct DetailTileLooks {
    bool flights = true;
    bool operator==(const DetailTileLooks&) const = default;
};

struct DetailTileJob {
    PadPlan plan;
    // Orb images by key; `keys` are key pictures used where a key has no orb.
    std::map<int64_t, PadImageRef> keyImages;
    std::map<int64_t, PadImageRef> keys;
    Appearance appearance;
    double time = 0;  // seconds since the reference date
    // The time tile texts are made for, when not `time`.
    std::optional<double> labelTime;
    std::string layoutIdentity;
    uint64_t stamp = 0;  // monotonic microseconds
    bool flights = true;
    std::optional<DemoLoopClock> demoClock;
    std::optional<HubSummary> hub;
    // Overrides the desktop's reduce-motion wish for the hub strip.
    std::optional<bool> still;
    bool force = false;
};

class DetailTileWorker {
public:
    using ImageKeys = std::unordered_map<PadTileLayout, std::set<int64_t>>;
    // Runs on the worker's queue.
    using PaneCallback = std::function<void(const PopoverPaneOutput&)>;

    virtual ~DetailTileWorker() = default;

    virtual void setPopoverLayout(std::optional<PopoverLayoutDescriptor> layout) = 0;
    // Only layouts of kind rect2x4 are the worker's.
    virtual void setPhoneLayouts(std::unordered_set<PadTileLayout> layouts) = 0;
    virtual void setDesktopMobileTypeface(std::optional<TypefacePreset> typeface) = 0;
    // The tile size of the plain popover grid; none while no plain grid is shown.
    virtual void setPopoverSize(std::optional<PopoverSize> size) = 0;
    // The keys each phone layout wants; a layout without an entry wants every key.
    virtual void setPhoneImageKeys(ImageKeys keys) = 0;
    // The pane consumer of the laid-out popover; none stops pane output.
    virtual void setPaneOutput(PaneCallback onPane) = 0;
    virtual void setPaneEncodeOnStateChangeOnly(bool stateOnly) = 0;
    virtual uint64_t generation() const = 0;

    virtual std::optional<PopoverLayoutDescriptor> popoverLayout() const = 0;
    virtual std::optional<PopoverSize> popoverSize() const = 0;
    // The key indexes wanted per phone layout.
    virtual ImageKeys phoneImageKeys() const = 0;
    // True when a phone layout it serves has no entry in the wanted keys, or a non-empty one.
    virtual bool needsKeyImages() const = 0;

    // Renders the job on the worker's own queue.
    virtual void submit(DetailTileJob job) = 0;
};

}  // namespace vazadar
