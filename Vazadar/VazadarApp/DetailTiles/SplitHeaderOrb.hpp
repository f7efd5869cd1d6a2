#pragma once
// The animated orb of the split focus view's header: a session key exported by a keypad
// renderer made for the agent's palette, frames quantised to 15 a second and cached (48
// frames, 8 renderers; each cache is emptied whole at its limit). One thread at a time.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

class SplitHeaderOrb {
public:
    static constexpr size_t imageLimit = 48;
    static constexpr size_t rendererLimit = 8;

    struct FrameKey {
        std::string uid;
        SessionActivity activity = SessionActivity::idle;
        Date since;
        std::optional<ToolKind> tool;
        int64_t tick = 0;
        int64_t pixels = 0;
        AdapterPaletteSpec spec;
        double brightness = 1;
        bool operator==(const FrameKey&) const = default;
    };
    struct RendererKey {
        AgentKind agent;
        AdapterPaletteSpec spec;
        double brightness = 1;
        bool operator==(const RendererKey&) const = default;
    };

    // Nothing for an agent with a character theme, or when no frame can be exported.
    TileImage image(const SessionSnapshot& session, const Appearance& appearance, int64_t pixels, double now);

    size_t imageCount() const { return images_.size(); }
    size_t rendererCount() const { return renderers_.size(); }

private:
    std::vector<std::pair<RendererKey, std::unique_ptr<FrostedKeypadRenderer>>> renderers_;
    std::vector<std::pair<FrameKey, TileImage>> images_;
};

}  // namespace vazadar
