#pragma once
// Square orb pictures for the orb views: cut from the driving pad's own key images when the
// same session shows there in the same state and theme, else cut from a key that a private
// keypad renderer per session draws (24 renderers, least recently used evicted). Pictures are
// kept per state and frame (48 of each source; a full map is emptied whole). Used on one queue;
// only the visibility is shared, under its lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/DetailTiles/OrbImageState.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopReports.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"

namespace vazadar {

class OrbRasterCache {
public:
    static constexpr size_t rendererLimit = 24;
    static constexpr size_t imageLimit = 48;

    struct Identity {
        KeypadTheme theme = KeypadTheme::frosted;
        AdapterPaletteSpec palette;
        std::string id;
        AgentKind agent;
        std::string host;
        double brightness = 1;
        bool operator==(const Identity&) const = default;
    };
    struct Frame {
        OrbImageState state;
        int64_t tick = 0;
        bool operator==(const Frame&) const = default;
    };

    int64_t fallbackFPS = 15;

    // Nothing while hidden, for pixels below 1 or when drawing fails.
    PadImageRef image(const OrbImageState& state, double time);
    void usePadFrames(FrameLoopSessionKeyFrames frames);
    void purge();
    void setVisible(bool visible);

    // The orb square of a key image at a scale, scaled to pixels × pixels.
    static PadImageRef cutOrb(cairo_surface_t* key, double scale, int64_t pixels);

    size_t rendererCount() const { return renderers_.size(); }
    size_t imageCount() const { return images_.size(); }
    size_t padImageCount() const { return padImages_.size(); }
    int64_t renders() const { return renders_; }

private:
    struct Entry {
        Identity identity;
        std::unique_ptr<FrostedKeypadRenderer> renderer;
        int64_t used = 0;
    };
    std::optional<PadImageRef> fromPad(const OrbImageState& state);

    std::vector<Entry> renderers_;
    std::vector<std::pair<Frame, PadImageRef>> images_;
    std::vector<std::pair<Frame, PadImageRef>> padImages_;
    int64_t serial_ = 0;
    int64_t renders_ = 0;
    std::optional<FrameLoopSessionKeyFrames> pad_;
    mutable std::mutex visibilityLock_;
    bool visible_ = false;
};

}  // namespace vazadar
