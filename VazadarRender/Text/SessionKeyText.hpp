#pragma once
// The text block of a session key: name, state line with its time, third line or stream or
// answer digits, the corner mark, the remote globe, and the pin.
#include <optional>
#include <string>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"
#include "VazadarRender/Text/PhaseText.hpp"

namespace vazadar {

struct SessionKeyTextInput {
    std::string name;
    PhaseText phase;
    std::optional<PhaseText> previous;
    std::optional<KeyGlyph::Mark> mark;
    float progress = 1;  // change from previous to phase, eased
    double now = 0;
    double streamRate = 40;
    double alpha = 1;
    bool isRemote = false;
    bool isPinned = false;
    std::optional<double> streamValue;
    double nameDemoPhase = 0;
    bool nameLive = true;
    double demoNow = 0;
    bool clockLive = true;
};

void drawSessionKeyText(Canvas& canvas, const SessionKeyTextInput& input, const FontSet& fonts,
                        const PaletteSet& palette);

void drawPinnedMark(Canvas& canvas);

// The ink of the third line for a state: light or dim text.
uint32_t thirdLineInk(OrbState state);

}  // namespace vazadar
