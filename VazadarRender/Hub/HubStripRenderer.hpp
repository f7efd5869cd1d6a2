#pragma once
// The hub drawn outside the keypad: the strip with lit pips and the hub text, and the focus
// strip with the text and a caption over a fill or a backdrop. Each frame comes with a key
// naming every input; a key seen among the last four images is not drawn again. One
// instance belongs to one caller's queue.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Hub/HubPhoneControls.hpp"
#include "VazadarRender/Hub/HubStripTextLayer.hpp"
#include "VazadarRender/Keys/HubLight.hpp"
#include "VazadarRender/Keys/LightQuantizer.hpp"
#include "VazadarRender/Orb/HubDesignStudy.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Text/HubText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

class HubStripRenderer {
public:
    struct Frame {
        TileImage image;  // RGB24; none when nothing could be drawn
        std::string key;
    };

    // What the strip shows, reduced from the summary, the page's keys and the appearance.
    struct Resolved {
        std::vector<Pip> pips;
        OrbState urgent = OrbState::idle;
        std::optional<HubDesignStudy> study;  // none: the legacy layout
        HubText text;
        PaletteSetRef lead;
    };

    // Pixel memory of one size, reused across frames.
    struct Buffers {
        Buffers(int64_t width, int64_t height);
        int64_t width, height;
        std::vector<Quad> light;
        TileImage pixels;  // RGB24, drawn into by every frame of this size
        std::unique_ptr<HubLightScratch> hubScratch;
    };

    explicit HubStripRenderer(std::optional<std::filesystem::path> fontDirectory = std::nullopt,
                              std::optional<TypefacePreset> typeface = std::nullopt);

    std::optional<HubPhoneControls> phoneControls;
    bool legacyHubLayout = false;
    bool monoText = false;
    std::optional<HubDesignStudy> hubDesignStudy;

    std::optional<TypefacePreset> typeface() const { return typeface_; }
    // A different typeface rebuilds the fonts and drops images, text layers and fonts.
    void setTypeface(std::optional<TypefacePreset> typeface);

    Frame frame(const PadLayout& layout, KeypadTheme theme, const Appearance& appearance, double clock, int64_t width,
                int64_t height, bool reducedMotion, const std::optional<DemoLoopClock>& demo);
    Frame focusFrame(const std::optional<HubSummary>& summary, const TileImage& backdrop, const std::string& backdropKey,
                     const Appearance& appearance, int64_t width, int64_t height, const std::string& caption);

    // Resolution.
    Resolved resolve(const HubSummary& summary, const std::vector<KeyContent>& keys, const Appearance& appearance);
    std::tuple<OrbState, std::optional<HubDesignStudy>, HubText, PaletteSetRef> resolveText(
        const HubSummary& summary, const std::vector<std::pair<OrbState, std::string>>& entries,
        const Appearance& appearance);
    PaletteSetRef paletteSet(const AgentKind& agent, const Appearance& appearance);
    static bool agentOrder(const AgentKind& a, const AgentKind& b);
    static float pipSeed(const std::string& id);

    // Text.
    const HubStripTextLayer* textLayer(const Resolved& resolved, int64_t width, int64_t height);
    const HubStripTextLayer* focusTextLayer(const Resolved& resolved, const std::string& caption, int64_t width,
                                            int64_t height);
    void layoutText(Canvas& canvas, const Resolved& resolved, int64_t width, int64_t height);
    void drawCaption(Canvas& canvas, const std::string& caption, int64_t width, int64_t height);
    FontRef font(double size, double weight);
    double lastBodySize() const { return lastBodySize_; }

    // Cache views.
    size_t cachedImageCount() const { return cache_.size(); }
    size_t bufferSizeCount() const { return sized_.size(); }
    size_t fontCount() const { return fontCache_.size(); }
    size_t paletteCount() const { return palettes_.size(); }
    const std::map<int64_t, std::unique_ptr<HubStripTextLayer>>& textLayers() const { return textLayers_; }
    const std::map<int64_t, std::unique_ptr<HubStripTextLayer>>& focusLayers() const { return focusLayers_; }

    static constexpr int64_t sideLimit = tileImageLimit;
    static constexpr size_t imageCapacity = 4;
    static constexpr size_t bufferCapacity = 4;
    static constexpr size_t layerCapacity = 4;
    static constexpr size_t fontCapacity = 64;
    static constexpr size_t paletteCapacity = 64;

private:
    Buffers& buffers(int64_t width, int64_t height);
    void store(const std::string& key, TileImage image);
    TileImage lookup(const std::string& key) const;
    TileImage snapshot(const Buffers& b) const;
    const HubStripTextLayer* layerFor(std::map<int64_t, std::unique_ptr<HubStripTextLayer>>& layers, uint64_t key,
                                      int64_t width, int64_t height, const Resolved& resolved,
                                      const std::string* caption);
    void drawLegacy(Canvas& canvas, const HubText& text, const PaletteSet& lead, double width, double height);
    void hashTypeface(Hasher& h) const;
    // Cairo context over a surface for text: grey antialiasing, metrics not hinted.
    static cairo_t* textContext(cairo_surface_t* surface);

    std::optional<std::filesystem::path> fontDirectory_;
    FontSetRef fonts_;
    std::optional<TypefacePreset> typeface_;
    double lastBodySize_ = 0;
    std::unordered_map<std::string, FontRef> fontCache_;
    std::vector<std::pair<AdapterPaletteSpec, PaletteSetRef>> palettes_;
    std::map<std::string, TileImage> cache_;
    std::vector<std::string> order_;
    std::map<std::string, std::unique_ptr<Buffers>> sized_;
    std::vector<std::string> sizedOrder_;
    std::map<int64_t, std::unique_ptr<HubStripTextLayer>> textLayers_;
    std::map<int64_t, std::unique_ptr<HubStripTextLayer>> focusLayers_;
};

}  // namespace vazadar
