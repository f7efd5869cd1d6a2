#pragma once
// The hub key's glow in the colour of the most urgent state, with a row of up to eight pips.
#include <array>
#include <optional>
#include <vector>

#include "VazadarRender/Keys/PreparedField.hpp"

namespace vazadar {

struct Pip {
    OrbState state = OrbState::empty;
    float seed = 0;
    PaletteSetRef pal;
};

std::vector<float> gaussianProfile(const std::vector<float>& u, float centre, float sigma);

class HubLightScratch {
public:
    HubLightScratch(int64_t width, int64_t height);

    int64_t width, height;
    std::vector<float> glowX, glowY, pipRow, haloRow, dotRow;
    std::array<std::vector<float>, 8> pipBase, haloBase, dotX;
    std::vector<float> pipX, haloX;
    std::vector<uint8_t> xMask, yMask;
    float pipPeak = 0, haloPeak = 0;
};

// Overwrites width x height quads of `out` with the glow and pips averaged over `times`.
void renderHubLight(const std::vector<Pip>& pips, OrbState state, const PaletteSet& palette,
                    const std::vector<float>& times, Quad* out, HubLightScratch& scratch,
                    const std::optional<DemoLoopClock>& clock);

}  // namespace vazadar
