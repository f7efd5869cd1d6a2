#pragma once
// The soft moving colour backgrounds of the focus screens: a 32 x 8 drift strip and a wash at a
// third of the target size, both cached by their colours, frame and size.
#include <cairo.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarRender/Keys/FocusWash.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"

namespace vazadar {

using SurfaceRef = std::shared_ptr<cairo_surface_t>;

class FocusWashRenderer {
public:
    FocusWashRenderer();

    const Appearance& appearance() const { return appearance_; }
    void setAppearance(const Appearance& appearance);

    std::pair<SurfaceRef, std::string> drift(const std::optional<AgentKind>& agent, SessionActivity activity,
                                             int64_t frame);
    std::pair<SurfaceRef, std::string> wash(const std::optional<AgentKind>& agent, SessionActivity activity,
                                            int64_t frame, int64_t width, int64_t height);
    // An opaque RGB24 context filled with the colour; nothing for a size below 1 or above 4096.
    static cairo_t* makeContext(int64_t width, int64_t height, uint32_t fill);

    size_t driftCount() const { return drifts_.size(); }
    size_t washCount() const { return washes_.size(); }

private:
    const OrbPalette& palette(const std::optional<AgentKind>& agent);

    Appearance appearance_;
    DetailTileRenderer tiles_;  // palette lookups
    std::map<std::string, SurfaceRef> drifts_;
    std::map<std::string, SurfaceRef> washes_;
};

}  // namespace vazadar
